# Configures a parent project that adds InterfaceAPI with add_subdirectory and checks that
# only libraries are defined: no test, benchmark or tool targets and no CTest tests.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/parent")
file(WRITE "${WORK_DIR}/parent/CMakeLists.txt" "
cmake_minimum_required(VERSION 3.25)
project(Parent LANGUAGES CXX)
enable_testing()
add_subdirectory(\"${SOURCE_DIR}\" interfaceapi)
add_executable(parent_app main.cpp)
target_link_libraries(parent_app PRIVATE InterfaceAPI::interfaceapi)
")
file(WRITE "${WORK_DIR}/parent/main.cpp" "#include <interfaceapi/InterfaceAPI.h>\nint main() { return 0; }\n")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${WORK_DIR}/parent" -B "${WORK_DIR}/build" -G "${GENERATOR}"
  RESULT_VARIABLE configured OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring a parent project failed:\n${errors}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" --build "${WORK_DIR}/build" --target help
  OUTPUT_VARIABLE targets RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "listing the parent project's targets failed")
endif()
foreach(unwanted IN ITEMS _test: _benchmark: interfaceapi-example: layer_probe)
  string(FIND "${targets}" "${unwanted}" found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "a parent project got a non-library target (${unwanted}):\n${targets}")
  endif()
endforeach()
foreach(wanted IN ITEMS interfaceapi: host_runtime: parent_app:)
  string(FIND "${targets}" "${wanted}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "a parent project lacks the target ${wanted}:\n${targets}")
  endif()
endforeach()
execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" -N --test-dir "${WORK_DIR}/build"
  OUTPUT_VARIABLE tests)
if(NOT tests MATCHES "Total Tests: 0")
  message(FATAL_ERROR "a parent project got tests:\n${tests}")
endif()
