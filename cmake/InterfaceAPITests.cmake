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
  interfaceapi_label_targets("${labels}" ${name})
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

# The labels whose tests a CI stage builds and runs alone (the performance checks, the soak,
# the threading suites under ThreadSanitizer): for each, the target tests_<label> builds what
# that label's tests run, with the libraries they link, and nothing more
# (`cmake --build ... --target tests_perf`). Every test carrying one of these labels records
# what it runs: interfaceapi_add_test does so for its executable, a test added with add_test
# names its targets with interfaceapi_label_targets. A target left out fails that stage's
# test as not found.
set(interfaceapi_stage_labels perf soak threads)

# interfaceapi_label_targets(<labels> <target>...): tests with these labels run the targets.
function(interfaceapi_label_targets labels)
  foreach(label IN LISTS labels)
    set_property(GLOBAL APPEND PROPERTY "interfaceapi_label_targets_${label}" ${ARGN})
  endforeach()
endfunction()

# Called once every test is declared: makes the tests_<label> targets.
function(interfaceapi_add_label_targets)
  foreach(label IN LISTS interfaceapi_stage_labels)
    get_property(targets GLOBAL PROPERTY "interfaceapi_label_targets_${label}")
    add_custom_target(tests_${label})
    if(targets)
      list(REMOVE_DUPLICATES targets)
      add_dependencies(tests_${label} ${targets})
    endif()
  endforeach()
endfunction()
