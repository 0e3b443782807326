# How the project declares its shared libraries, and how a program that links them is
# installed so that it finds them.
include(GNUInstallDirs)

# interfaceapi_library_properties(<target>) gives one of the project's shared libraries what
# every consumer needs: C++20 as a public compile feature, the ABI version in its file name,
# and a run path that finds the other libraries installed beside it.
function(interfaceapi_library_properties name)
  target_compile_features(${name} PUBLIC cxx_std_20)
  # Before 1.0 a minor version may change the interface, so the soname carries both.
  set_target_properties(${name} PROPERTIES
    VERSION "${PROJECT_VERSION}"
    SOVERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}"
    INSTALL_RPATH "$ORIGIN")
  set_property(GLOBAL APPEND PROPERTY interfaceapi_libraries ${name})
endfunction()

# interfaceapi_add_layer(<name> SOURCES ... DEPENDS ...) declares one platform layer:
# a shared library with its public headers under include/ and the project's warnings.
function(interfaceapi_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS")
  add_library(${name} SHARED ${arg_SOURCES})
  add_library(InterfaceAPI::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC
    "$<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>")
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS} PRIVATE interfaceapi_warnings)
  interfaceapi_library_properties(${name})
endfunction()

# interfaceapi_install_libraries() installs the shared libraries (the runtime files alone,
# no headers or CMake package), once however often it is called.
function(interfaceapi_install_libraries)
  get_property(installed GLOBAL PROPERTY interfaceapi_libraries_installed)
  if(installed)
    return()
  endif()
  set_property(GLOBAL PROPERTY interfaceapi_libraries_installed ON)
  get_property(libraries GLOBAL PROPERTY interfaceapi_libraries)
  install(TARGETS ${libraries} LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}")
endfunction()

# interfaceapi_install_programs(<target>... [DESTINATION <dir>]) installs programs that link
# the libraries (into <dir>, by default the install prefix's bin folder), installs the
# libraries into the prefix's library folder, and gives each program a run path relative to
# itself that finds them there, so the installed prefix can move. A project that adds
# InterfaceAPI with add_subdirectory calls this for its own programs.
function(interfaceapi_install_programs)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "DESTINATION" "")
  if(NOT arg_DESTINATION)
    set(arg_DESTINATION "${CMAKE_INSTALL_BINDIR}")
  endif()
  interfaceapi_install_libraries()
  file(RELATIVE_PATH to_libraries "/${arg_DESTINATION}" "/${CMAKE_INSTALL_LIBDIR}")
  foreach(program IN LISTS arg_UNPARSED_ARGUMENTS)
    set_property(TARGET ${program} APPEND PROPERTY INSTALL_RPATH "$ORIGIN/${to_libraries}")
    install(TARGETS ${program} RUNTIME DESTINATION "${arg_DESTINATION}")
  endforeach()
endfunction()
