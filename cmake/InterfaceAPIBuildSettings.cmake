# Project-wide build settings of InterfaceAPI's own directories: C++20, shared libraries,
# output folders. None of it reaches a consumer; what a consumer needs, the targets carry
# (cxx_std_20 as a public compile feature).
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
# Sized deallocation (::operator delete(p, size)) is standard since C++14; GCC enables it by
# default, Clang 14 only on request. The runtime's sources return blocks with their size;
# its headers use only forms that need no flag.
add_compile_options($<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:Clang>>:-fsized-deallocation>)

# Every layer is a shared library so that each process-wide object exists once.
set(BUILD_SHARED_LIBS ON)

# Calls into other shared libraries go straight through the GOT instead of a PLT stub: one
# jump fewer on every call a proxy operation makes into the runtime and the native classes.
add_compile_options(-fno-plt)

# Libraries and executables land side by side so tests find them without install steps.
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
