// The file that GoogleTest's precompiled header of the test programs is
// made with (tests/CMakeLists.txt); it holds nothing of its own.
