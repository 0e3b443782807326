# Builds the headers project (headers/) against an installed prefix with one compiler.
#
# cmake -DPREFIX=... -DWORK_DIR=... -DSOURCE_DIR=<tests/install> -DGENERATOR=...
#       -DCXX_COMPILER=... -DINCLUDEDIR=... -P CheckHeaders.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/Run.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}/headers" -B "${WORK_DIR}" -G "${GENERATOR}"
  "-DCMAKE_PREFIX_PATH=${PREFIX}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
  "-DINCLUDE_DIR=${PREFIX}/${INCLUDEDIR}")
run("${CMAKE_COMMAND}" --build "${WORK_DIR}")
message(STATUS "every installed header compiles on its own with ${CXX_COMPILER}")
