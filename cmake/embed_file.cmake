# Turns a file into a C++ source that holds its bytes, so that the program
# carries the file without reading it: run as
#   cmake -DINPUT=FILE -DOUTPUT=SOURCE -DNAMESPACE=NS -DFUNCTION=NAME
#         -P embed_file.cmake
# which defines `std::string_view NS::NAME()`, the file's bytes exactly.
# CMake alone, so that it runs wherever the build does, the cross builds
# too.
foreach(variable INPUT OUTPUT NAMESPACE FUNCTION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "embed_file.cmake needs -D${variable}=...")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
if(digits EQUAL 0)
  message(FATAL_ERROR "embed_file.cmake: ${INPUT} is empty")
endif()
# Each byte as a character literal, sixteen to a line.
set(bytes "")
foreach(at RANGE 0 ${digits} 32)
  string(SUBSTRING "${hex}" ${at} 32 line)
  if(line STREQUAL "")
    break()
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," line "${line}")
  string(APPEND bytes "\n      ${line}")
endforeach()
string(REGEX REPLACE ",$" "" bytes "${bytes}")

get_filename_component(name "${INPUT}" NAME)
set(source "// ${name}'s bytes, made by cmake/embed_file.cmake: edit ${name}.
#include <string_view>

namespace ${NAMESPACE} {

std::string_view ${FUNCTION}();

std::string_view ${FUNCTION}() {
  static constexpr char kBytes[] = {${bytes}};
  return std::string_view(kBytes, sizeof kBytes);
}

}  // namespace ${NAMESPACE}
")
# Written only when it differs, so that an unchanged file rebuilds nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" before)
  if(before STREQUAL source)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${source}")
