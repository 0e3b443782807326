# Project-wide compiler settings: C++20, warnings as errors, shared libraries.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
# Sized deallocation (::operator delete(p, size)) is standard since C++14; GCC enables it by
# default, Clang 14 only on request.
add_compile_options($<$<CXX_COMPILER_ID:Clang>:-fsized-deallocation>)

# Every layer is a shared library so that each process-wide object exists once.
set(BUILD_SHARED_LIBS ON)

# Calls into other shared libraries go straight through the GOT instead of a PLT stub: one
# jump fewer on every call a proxy operation makes into the runtime and the native classes.
add_compile_options(-fno-plt)

# Libraries and executables land side by side so tests find them without install steps.
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")

add_library(interfaceapi_warnings INTERFACE)
target_compile_options(interfaceapi_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror
  -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
  -Wconversion -Wsign-conversion -Wnull-dereference -Wdouble-promotion -Wformat=2
  -Wimplicit-fallthrough
  $<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond -Wlogical-op>
  # GCC 12 reports impossible overlaps inside libstdc++'s own string code when it inlines
  # it at -O2 and above (GCC bug 105329); the warning says nothing about our code there.
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)

# interfaceapi_add_layer(<name> SOURCES ... DEPENDS ...) declares one platform layer:
# a shared library with its public headers under include/ and the project's warnings.
function(interfaceapi_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS")
  add_library(${name} SHARED ${arg_SOURCES})
  add_library(InterfaceAPI::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC
    "$<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>")
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS} PRIVATE interfaceapi_warnings)
endfunction()

# interfaceapi_add_test(<name> SOURCES ... DEPENDS ... [LABELS ...]) declares one
# GoogleTest executable whose cases CTest discovers one by one.
function(interfaceapi_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS;LABELS")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_DEPENDS} GTest::gtest GTest::gtest_main
    interfaceapi_warnings)
  set(labels ${arg_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_TYPES NO_PRETTY_VALUES PROPERTIES LABELS "${labels}")
endfunction()
