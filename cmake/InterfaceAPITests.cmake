set(interfaceapi_discover_suites "${CMAKE_CURRENT_LIST_DIR}/DiscoverTestSuites.cmake")

# interfaceapi_add_test(<name> SOURCES ... DEPENDS ... [LABELS ...]) declares one
# GoogleTest executable; after each build its suites become CTest tests, one per suite,
# named <name>.<suite> (cmake/DiscoverTestSuites.cmake). Helpers shared between test areas
# are included by their path under tests/ ("support/AllocationCounter.h").
function(interfaceapi_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS;LABELS")
  add_executable(${name} ${arg_SOURCES})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${arg_DEPENDS} GTest::gtest GTest::gtest_main
    interfaceapi_warnings)
  set(labels ${arg_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  list(JOIN labels "," labels)

  set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DEXECUTABLE=$<TARGET_FILE:${name}>" "-DNAME=${name}"
            "-DLABELS=${labels}" "-DOUTPUT=${suites_file}" -DTIMEOUT=60
            -P "${interfaceapi_discover_suites}"
    BYPRODUCTS "${suites_file}"
    VERBATIM)
  # Until the executable is built, CTest reports it as missing rather than running nothing.
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(WRITE "${include_file}" "if(EXISTS [==[${suites_file}]==])
  include([==[${suites_file}]==])
else()
  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
