# Installation: headers, the shared libraries, the exportmap tool and a CMake package, so that
# another project can say find_package(InterfaceAPI CONFIG REQUIRED) and link
# InterfaceAPI::interfaceapi.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(interfaceapi_libraries host_runtime host_utility host_foundation host_db host_interface
  interfaceapi)
set(interfaceapi_package_dir "${CMAKE_INSTALL_LIBDIR}/cmake/InterfaceAPI")

# Installed libraries find each other beside themselves, and the tool finds them from bin/.
set_target_properties(${interfaceapi_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS host_runtime host_utility host_foundation host_db host_interface
  EXPORT InterfaceAPITargets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
install(TARGETS interfaceapi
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
  file(RELATIVE_PATH exportmap_to_libraries "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
  set_target_properties(exportmap PROPERTIES INSTALL_RPATH "$ORIGIN/${exportmap_to_libraries}")
  install(TARGETS exportmap RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()

install(EXPORT InterfaceAPITargets
  NAMESPACE InterfaceAPI::
  DESTINATION "${interfaceapi_package_dir}")
configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/InterfaceAPIConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/InterfaceAPIConfig.cmake"
  INSTALL_DESTINATION "${interfaceapi_package_dir}")
# Before 1.0 a minor version may change the interface, so only the same minor version matches.
write_basic_package_version_file("${PROJECT_BINARY_DIR}/InterfaceAPIConfigVersion.cmake"
  COMPATIBILITY SameMinorVersion)
install(FILES "${PROJECT_BINARY_DIR}/InterfaceAPIConfig.cmake"
  "${PROJECT_BINARY_DIR}/InterfaceAPIConfigVersion.cmake"
  DESTINATION "${interfaceapi_package_dir}")
