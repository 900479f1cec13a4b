# torvalin_discover_tests against a program whose first start lists nothing:
# its test is listed all the same, and a program that never lists one fails
# the run, naming it.
# Usage: cmake -DCTEST=<ctest> -DGENERATOR=<CMake generator>
#          -DWORK_DIR=<scratch folder> -P listed-tests-check.cmake
cmake_minimum_required(VERSION 3.25)
set(project ${CMAKE_CURRENT_LIST_DIR}/listed-tests)

function(run_ctest_on lists_never out_status out_text)
  set(build ${WORK_DIR}/lists-never-${lists_never})
  file(REMOVE_RECURSE ${build})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${project} -B ${build}
                          -G ${GENERATOR} -DLISTS_NEVER=${lists_never}
                  OUTPUT_QUIET RESULT_VARIABLE status)
  if(status EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${build}
                    OUTPUT_QUIET RESULT_VARIABLE status)
  endif()
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the program of ${project} did not build")
  endif()
  execute_process(COMMAND ${CTEST} --show-only WORKING_DIRECTORY ${build}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE status)
  set(${out_status} ${status} PARENT_SCOPE)
  set(${out_text} "${out}${err}" PARENT_SCOPE)
endfunction()

run_ctest_on(OFF status text)
if(NOT status EQUAL 0 OR NOT text MATCHES "Test +#1: Suite\\.Case\n")
  message(FATAL_ERROR "a second start's test was not listed (${status}):\n${text}")
endif()

run_ctest_on(ON status text)
if(status EQUAL 0 OR NOT text MATCHES "first_start_silent[ \n]+lists no tests")
  message(FATAL_ERROR "a program listing no tests passed (${status}):\n${text}")
endif()
