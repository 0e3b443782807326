# Configures a parent project that adds InterfaceAPI with add_subdirectory and checks that
# only the libraries come with it: no test, benchmark or tool targets and no CTest tests.
# Needs the Ninja generator, whose build file names every target it links.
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
# Every executable the parent's build defines must be its own.
file(STRINGS "${WORK_DIR}/build/build.ninja" executables
  REGEX "^# Link build statements for EXECUTABLE target ")
list(TRANSFORM executables REPLACE "^# Link build statements for EXECUTABLE target " "")
if(NOT executables STREQUAL "parent_app")
  message(FATAL_ERROR "a parent project got executables besides its own: ${executables}")
endif()
file(STRINGS "${WORK_DIR}/build/build.ninja" libraries
  REGEX "^# Link build statements for SHARED_LIBRARY target ")
list(TRANSFORM libraries REPLACE "^# Link build statements for SHARED_LIBRARY target " "")
list(SORT libraries)
set(expected host_db host_foundation host_interface host_runtime host_utility interfaceapi)
if(NOT libraries STREQUAL expected)
  message(FATAL_ERROR "a parent project got libraries ${libraries}, expected ${expected}")
endif()
execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" -N --test-dir "${WORK_DIR}/build"
  OUTPUT_VARIABLE tests)
if(NOT tests MATCHES "Total Tests: 0")
  message(FATAL_ERROR "a parent project got tests:\n${tests}")
endif()
