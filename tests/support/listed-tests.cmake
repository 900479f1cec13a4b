# torvalin_discover_tests(TARGET [gtest_discover_tests options]): TARGET's
# tests as CTest tests, as the program itself lists them, and a CTest run
# that fails when it lists none. Under Wine or qemu a program now and then
# ends at its start without a word; its tests would otherwise be left out
# of the run unseen. Where the tests are listed as the run starts (a
# cross-built tree), such a program is asked once more first.
function(torvalin_discover_tests target)
  gtest_discover_tests(${target} ${ARGN} TEST_LIST ${target}_listed)
  get_property(counter TARGET ${target} PROPERTY CTEST_DISCOVERED_TEST_COUNTER)
  # The files gtest_discover_tests writes for this call.
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}[${counter}]")
  set(ask_again "")
  if(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE STREQUAL "PRE_TEST")
    string(CONCAT ask_again
           "  file(REMOVE \"${base}_tests.cmake\")\n"
           "  include(\"${base}_include.cmake\")\n")
  endif()
  string(CONCAT check
         "if(EXISTS \"$<TARGET_FILE:${target}>\" AND NOT ${target}_listed)\n"
         "${ask_again}"
         "  if(NOT ${target}_listed)\n"
         "    message(FATAL_ERROR \"$<TARGET_FILE:${target}> lists no tests\")\n"
         "  endif()\n"
         "endif()\n")
  file(GENERATE OUTPUT "${base}_listed.cmake" CONTENT "${check}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
                                         "${base}_listed.cmake")
endfunction()
