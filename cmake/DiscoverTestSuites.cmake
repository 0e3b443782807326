# Lists the GoogleTest suites of one test executable and writes a CTest file with one test per
# suite, named <executable>.<suite> and running that suite's cases. One CTest test per suite
# keeps names short enough to read on one line (a typed suite's cases would each carry their
# type's spelling), while the suite's output still names every case that fails.
#
# cmake -DEXECUTABLE=... -DNAME=... -DLABELS=a,b -DOUTPUT=... -DTIMEOUT=... -P DiscoverTestSuites.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
  RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors TIMEOUT ${TIMEOUT})
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${status}):\n${listing}\n${errors}")
endif()

string(REPLACE "," ";" labels "${LABELS}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  # A suite line starts in the first column and ends its name with a dot; a typed suite's
  # line goes on with a comment naming the type. Case lines are indented.
  if(line MATCHES "^([^ ]+)\\.( |$)")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES suites)
if(NOT suites)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "${EXECUTABLE} lists no test suites")
endif()

set(script "")
foreach(suite IN LISTS suites)
  string(APPEND script "add_test([==[${NAME}.${suite}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${NAME}.${suite}]==] PROPERTIES LABELS [==[${labels}]==])\n")
endforeach()
file(WRITE "${OUTPUT}" "${script}")
