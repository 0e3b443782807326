# Builds and runs the consumer program (consumer/main.cpp) against an installed prefix, the
# way another project would, with one compiler and no language standard of its own: the
# package or the pkg-config file must supply what the headers need.
#
# cmake -DROUTE=find_package|pkg_config -DPREFIX=... -DLIBDIR=... -DWORK_DIR=...
#       -DSOURCE_DIR=<tests/install> -DGENERATOR=... -DCXX_COMPILER=... -DCXX_FLAGS=...
#       -DLINKER_FLAGS=... -DVERSION=... -P Consume.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/Run.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
if(ROUTE STREQUAL "find_package")
  run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}/consumer" -B "${WORK_DIR}" -G "${GENERATOR}"
    "-DCMAKE_PREFIX_PATH=${PREFIX}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
    "-DEXPECTED_VERSION=${VERSION}")
  run("${CMAKE_COMMAND}" --build "${WORK_DIR}")
elseif(ROUTE STREQUAL "pkg_config")
  set(ENV{PKG_CONFIG_PATH} "${PREFIX}/${LIBDIR}/pkgconfig")
  run(pkg-config --modversion interfaceapi)
  if(NOT run_output STREQUAL "${VERSION}\n")
    message(FATAL_ERROR "pkg-config reports version ${run_output}, expected ${VERSION}")
  endif()
  run(pkg-config --cflags interfaceapi)
  separate_arguments(cflags UNIX_COMMAND "${run_output}")
  run(pkg-config --libs interfaceapi)
  separate_arguments(libs UNIX_COMMAND "${run_output}")
  run(pkg-config --variable=libdir interfaceapi)
  string(STRIP "${run_output}" libdir)
  separate_arguments(flags UNIX_COMMAND "${CXX_FLAGS} ${LINKER_FLAGS}")
  run("${CXX_COMPILER}" ${flags} ${cflags} "${SOURCE_DIR}/consumer/main.cpp"
    -o "${WORK_DIR}/consumer" ${libs} "-Wl,-rpath,${libdir}")
else()
  message(FATAL_ERROR "unknown route ${ROUTE}")
endif()

run("${WORK_DIR}/consumer")
if(NOT run_output STREQUAL "Arial -> Helvetica\nnull refused: yes\n")
  message(FATAL_ERROR "the consumer printed: ${run_output}")
endif()
message(STATUS "the consumer built through ${ROUTE} with ${CXX_COMPILER} and ran")
