# Installs the build into a fresh prefix and checks what landed there: one include folder,
# the libraries with their sonames, the CMake package, the pkg-config file, the licence and
# the tool, which runs from the prefix alone. The consumer tests then build against it.
#
# cmake -DBUILD_DIR=... -DPREFIX=... -DLIBDIR=... -DDOCDIR=... -DVERSION=... -DSOVERSION=...
#       -P CheckInstall.cmake
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/Run.cmake")

set(prefix "${PREFIX}")
file(REMOVE_RECURSE "${prefix}")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")

set(CMAKE_INSTALL_LIBDIR "${LIBDIR}")
set(CMAKE_INSTALL_DOCDIR "${DOCDIR}")
include(GNUInstallDirs)
foreach(file
    "${CMAKE_INSTALL_INCLUDEDIR}/interfaceapi/InterfaceAPI.h"
    "${CMAKE_INSTALL_INCLUDEDIR}/interfaceapi/host/Runtime.h"
    "${CMAKE_INSTALL_INCLUDEDIR}/interfaceapi/proxies/APIExportFontTableProxy.h"
    "${CMAKE_INSTALL_LIBDIR}/libinterfaceapi.so"
    "${CMAKE_INSTALL_LIBDIR}/libinterfaceapi.so.${SOVERSION}"
    "${CMAKE_INSTALL_LIBDIR}/libinterfaceapi.so.${VERSION}"
    "${CMAKE_INSTALL_LIBDIR}/libhost_runtime.so.${SOVERSION}"
    "${CMAKE_INSTALL_LIBDIR}/pkgconfig/interfaceapi.pc"
    "${CMAKE_INSTALL_DOCDIR}/LICENSE"
    "${CMAKE_INSTALL_LIBDIR}/cmake/InterfaceAPI/InterfaceAPIConfig.cmake"
    "${CMAKE_INSTALL_LIBDIR}/cmake/InterfaceAPI/InterfaceAPIConfigVersion.cmake"
    "${CMAKE_INSTALL_BINDIR}/exportmap"
    "${CMAKE_INSTALL_DATADIR}/bash-completion/completions/exportmap"
    "${CMAKE_INSTALL_MANDIR}/man1/exportmap.1")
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
# The test hooks (counters, the failure switch) are there for tests and tools, but no
# production header pulls them in.
file(GLOB_RECURSE production_headers "${prefix}/${CMAKE_INSTALL_INCLUDEDIR}/*.h")
list(FILTER production_headers EXCLUDE REGEX "/testing/[^/]*\\.h$")
foreach(header IN LISTS production_headers)
  file(STRINGS "${header}" hook_includes REGEX "#include [<\"]interfaceapi/.*/testing/")
  if(hook_includes)
    message(FATAL_ERROR "${header} includes a test hook: ${hook_includes}")
  endif()
endforeach()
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
# The installed completion is the installed tool's own.
run("${prefix}/${CMAKE_INSTALL_BINDIR}/exportmap" --bash-completion)
file(READ "${prefix}/${CMAKE_INSTALL_DATADIR}/bash-completion/completions/exportmap" completion)
if(NOT run_output STREQUAL completion)
  message(FATAL_ERROR "the installed bash completion is not what the installed tool writes")
endif()

message(STATUS "installed into ${prefix}")
