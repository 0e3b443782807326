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
