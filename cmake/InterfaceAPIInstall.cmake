# Installation: headers, the shared libraries, the exportmap tool, the licence, a CMake
# package and a pkg-config file, so that another project can say
# find_package(InterfaceAPI CONFIG REQUIRED) and link InterfaceAPI::interfaceapi, or ask
# pkg-config for interfaceapi.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(interfaceapi_package_dir "${CMAKE_INSTALL_LIBDIR}/cmake/InterfaceAPI")

get_property(interfaceapi_libraries GLOBAL PROPERTY interfaceapi_libraries)
# The package installs the libraries itself, with their export set.
set_property(GLOBAL PROPERTY interfaceapi_libraries_installed ON)
install(TARGETS ${interfaceapi_libraries}
  EXPORT InterfaceAPITargets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")

# Every public header sits under include/interfaceapi/ in its source folder, so the installed
# tree is the union of those folders and -I <prefix>/include reaches all of them. The
# proxies' internal headers are not installed: no public header includes one.
foreach(folder host/runtime/include host/utility/include host/foundation/include
    host/db/include host/interface/include source/foundation/interfaceapi/include
    source/foundation/interfaceapi/gensrc/include)
  install(DIRECTORY "${PROJECT_SOURCE_DIR}/${folder}/"
    DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}" FILES_MATCHING PATTERN "*.h")
endforeach()

if(TARGET exportmap)
  interfaceapi_install_programs(exportmap)
endif()

install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

install(EXPORT InterfaceAPITargets
  NAMESPACE InterfaceAPI::
  DESTINATION "${interfaceapi_package_dir}")
configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/InterfaceAPIConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/InterfaceAPIConfig.cmake"
  INSTALL_DESTINATION "${interfaceapi_package_dir}"
  PATH_VARS CMAKE_INSTALL_DOCDIR)
# Before 1.0 a minor version may change the interface, so only the same minor version matches.
write_basic_package_version_file("${PROJECT_BINARY_DIR}/InterfaceAPIConfigVersion.cmake"
  COMPATIBILITY SameMinorVersion)
install(FILES "${PROJECT_BINARY_DIR}/InterfaceAPIConfig.cmake"
  "${PROJECT_BINARY_DIR}/InterfaceAPIConfigVersion.cmake"
  DESTINATION "${interfaceapi_package_dir}")

# pkg-config: the prefix is found from the file's own place, so the installed tree can move
# (and `cmake --install --prefix` may choose it after configuring).
set(interfaceapi_pkgconfig_dir "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
file(RELATIVE_PATH interfaceapi_pc_to_prefix "/${interfaceapi_pkgconfig_dir}" "/")
string(REGEX REPLACE "/$" "" interfaceapi_pc_to_prefix "${interfaceapi_pc_to_prefix}")
# Callers link the proxies and the layers whose classes the public headers use directly.
list(REVERSE interfaceapi_libraries)
list(TRANSFORM interfaceapi_libraries PREPEND "-l" OUTPUT_VARIABLE interfaceapi_pc_libs)
list(JOIN interfaceapi_pc_libs " " interfaceapi_pc_libs)
configure_file("${CMAKE_CURRENT_LIST_DIR}/interfaceapi.pc.in"
  "${PROJECT_BINARY_DIR}/interfaceapi.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/interfaceapi.pc" DESTINATION "${interfaceapi_pkgconfig_dir}")
