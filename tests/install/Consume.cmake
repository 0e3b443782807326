# Builds and runs the consumer program (consumer/main.cpp) against an installed prefix, the
# way another project would, with one compiler. Through the CMake package it sets no
# language standard: the package supplies what the headers need. Through pkg-config it sets
# the minimum the file names, or a higher one (C++23), which the Cflags must not lower.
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
  # The consumer's standard comes before the Cflags, as `g++ -std=c++23 x.cpp $(pkg-config
  # ...)` writes it; a standard among the Cflags would override it.
  if(cflags MATCHES "(^|;)-std=")
    message(FATAL_ERROR "pkg-config's Cflags set a language standard: ${cflags}")
  endif()
  run(pkg-config --libs interfaceapi)
  separate_arguments(libs UNIX_COMMAND "${run_output}")
  run(pkg-config --variable=libdir interfaceapi)
  string(STRIP "${run_output}" libdir)
  run(pkg-config --variable=cxxstd interfaceapi)
  string(STRIP "${run_output}" minimum_standard)
  separate_arguments(flags UNIX_COMMAND "${CXX_FLAGS} ${LINKER_FLAGS}")
  # With the minimum standard the file names, the consumer builds and runs (below).
  run("${CXX_COMPILER}" "-std=${minimum_standard}" ${flags} ${cflags}
    "${SOURCE_DIR}/consumer/main.cpp" -o "${WORK_DIR}/consumer" ${libs} "-Wl,-rpath,${libdir}")
  # A higher standard stays: C++23's library is there beside the headers. Clang 14 spells it
  # c++2b.
  execute_process(COMMAND "${CXX_COMPILER}" -std=c++23 -x c++ -fsyntax-only /dev/null
    RESULT_VARIABLE knows_cxx23 OUTPUT_QUIET ERROR_QUIET)
  set(cxx23 c++23)
  if(NOT knows_cxx23 EQUAL 0)
    set(cxx23 c++2b)
  endif()
  run("${CXX_COMPILER}" "-std=${cxx23}" ${flags} ${cflags} -fsyntax-only
    "${SOURCE_DIR}/consumer/cxx23.cpp")
  # With no standard (GCC 12 and Clang 14 default to an older one), the first error says what
  # to set.
  execute_process(COMMAND "${CXX_COMPILER}" ${flags} ${cflags} -fsyntax-only
      "${SOURCE_DIR}/consumer/main.cpp"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(status EQUAL 0 OR NOT output MATCHES "need C\\+\\+20 or later: compile with -std=c\\+\\+20")
    message(FATAL_ERROR "built with no language standard, the consumer was not told to set one:\n${output}")
  endif()
else()
  message(FATAL_ERROR "unknown route ${ROUTE}")
endif()

run("${WORK_DIR}/consumer")
if(NOT run_output STREQUAL "Arial -> Helvetica\nnull refused: yes\n")
  message(FATAL_ERROR "the consumer printed: ${run_output}")
endif()
message(STATUS "the consumer built through ${ROUTE} with ${CXX_COMPILER} and ran")
