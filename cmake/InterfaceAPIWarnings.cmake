# The project's warnings, as errors: linked PRIVATE by every target of this project, so they
# never reach a consumer's build.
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
