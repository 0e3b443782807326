# A parent project that adds InterfaceAPI's source tree with add_subdirectory, builds the
# consumer program with one compiler and no language standard of its own, and installs it
# with interfaceapi_install_programs. The program must then run from the installed prefix
# alone, wherever the prefix is moved, and the prefix must hold the program and the shared
# libraries, nothing else.
#
# cmake -DINTERFACEAPI_SOURCE_DIR=... -DWORK_DIR=... -DSOURCE_DIR=<tests/install>
#       -DGENERATOR=... -DCXX_COMPILER=... -P InstallProgram.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/Run.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}/parent" -B "${WORK_DIR}/build" -G "${GENERATOR}"
  "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_BUILD_TYPE=Debug"
  "-DINTERFACEAPI_SOURCE_DIR=${INTERFACEAPI_SOURCE_DIR}" "-DCONSUMER_SOURCE=${SOURCE_DIR}/consumer/main.cpp")
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/build")
run("${CMAKE_COMMAND}" --install "${WORK_DIR}/build" --prefix "${prefix}")
# Run from the prefix with the build tree gone, so nothing but the installed files serves.
file(REMOVE_RECURSE "${WORK_DIR}/build")
run("${prefix}/bin/consumer")
if(NOT run_output STREQUAL "Arial -> Helvetica\nnull refused: yes\n")
  message(FATAL_ERROR "the installed program printed: ${run_output}")
endif()

# The run path is relative to the program, so the prefix may move.
file(RENAME "${prefix}" "${WORK_DIR}/moved")
set(prefix "${WORK_DIR}/moved")
run("${prefix}/bin/consumer")
if(NOT run_output STREQUAL "Arial -> Helvetica\nnull refused: yes\n")
  message(FATAL_ERROR "the installed program, moved, printed: ${run_output}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${prefix}" "${prefix}/*")
list(FILTER installed EXCLUDE REGEX "^(bin/consumer|lib[^/]*/lib(interfaceapi|host_[a-z]+)\\.so.*)$")
if(installed)
  message(FATAL_ERROR "installed besides the program and the libraries: ${installed}")
endif()
message(STATUS "the parent's program, built with ${CXX_COMPILER}, ran from ${prefix}")
