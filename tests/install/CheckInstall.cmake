# Installs the build into a fresh prefix, checks what landed there, then configures, builds
# and runs a separate consumer project against it with the build's own compiler and flags.
#
# cmake -DBUILD_DIR=... -DWORK_DIR=... -DSOURCE_DIR=... -DGENERATOR=... -DCXX_COMPILER=...
#       -DCXX_FLAGS=... -DLINKER_FLAGS=... -DBUILD_TYPE=... -DVERSION=... -P CheckInstall.cmake
cmake_minimum_required(VERSION 3.25)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "failed (${status}): ${command}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")

include(GNUInstallDirs)
foreach(file
    "${CMAKE_INSTALL_INCLUDEDIR}/interfaceapi/InterfaceAPI.h"
    "${CMAKE_INSTALL_INCLUDEDIR}/interfaceapi/host/Runtime.h"
    "${CMAKE_INSTALL_INCLUDEDIR}/interfaceapi/proxies/APIExportFontTableProxy.h"
    "${CMAKE_INSTALL_LIBDIR}/libinterfaceapi.so"
    "${CMAKE_INSTALL_LIBDIR}/libhost_runtime.so"
    "${CMAKE_INSTALL_LIBDIR}/cmake/InterfaceAPI/InterfaceAPIConfig.cmake"
    "${CMAKE_INSTALL_LIBDIR}/cmake/InterfaceAPI/InterfaceAPIConfigVersion.cmake"
    "${CMAKE_INSTALL_BINDIR}/exportmap")
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
# Every header sits under the one prefix folder, and the library's internals stay behind.
file(GLOB top_level_headers LIST_DIRECTORIES true RELATIVE "${prefix}/${CMAKE_INSTALL_INCLUDEDIR}"
  "${prefix}/${CMAKE_INSTALL_INCLUDEDIR}/*")
if(NOT top_level_headers STREQUAL "interfaceapi")
  message(FATAL_ERROR "installed beside include/interfaceapi: ${top_level_headers}")
endif()
file(GLOB_RECURSE internal_headers "${prefix}/*ProxyIdentityTable.h" "${prefix}/*TypeConverter.h"
  "${prefix}/*APIProxyRegistrations.h")
if(internal_headers)
  message(FATAL_ERROR "internal headers installed: ${internal_headers}")
endif()
# Tests and benchmarks stay in the build tree.
file(GLOB stray "${prefix}/${CMAKE_INSTALL_BINDIR}/*_tests" "${prefix}/${CMAKE_INSTALL_BINDIR}/*benchmark*")
if(stray)
  message(FATAL_ERROR "installed, but should not be: ${stray}")
endif()

# The installed tool runs from the prefix alone, and finds its libraries there.
run("${prefix}/${CMAKE_INSTALL_BINDIR}/exportmap" --version)
if(NOT run_output MATCHES "exportmap ${VERSION}")
  message(FATAL_ERROR "exportmap --version printed: ${run_output}")
endif()

run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/build" -G "${GENERATOR}"
  "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
  "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
  "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}" "-DEXPECTED_VERSION=${VERSION}")
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/build")
run("${WORK_DIR}/build/consumer")
if(NOT run_output STREQUAL "Arial -> Helvetica\nnull refused: yes\n")
  message(FATAL_ERROR "the consumer printed: ${run_output}")
endif()
message(STATUS "installed into ${prefix}; the consumer built and ran")
