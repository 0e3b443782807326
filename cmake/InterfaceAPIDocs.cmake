# The API reference: `cmake --build <dir> --target docs` builds HTML from the comments of the
# caller's public headers into <dir>/docs/api/html with Doxygen; any warning fails it, an
# undocumented class or member among them. `--target python_docs` builds the Python
# package's reference into <dir>/docs/python-api/html with Sphinx's autodoc from the package's
# docstrings (the same texts as the headers' comments), warnings as errors too.

if(TARGET interfaceapi_python)
  find_program(SPHINX_BUILD sphinx-build)
  set(python_docs_output "${CMAKE_BINARY_DIR}/docs/python-api/html")
  if(SPHINX_BUILD)
    add_custom_target(python_docs
      COMMAND "${CMAKE_COMMAND}" -E rm -rf "${python_docs_output}"
      COMMAND "${CMAKE_COMMAND}" -E env "PYTHONPATH=$<TARGET_FILE_DIR:interfaceapi_python>/.."
              "${Python_EXECUTABLE}" -m sphinx -W --keep-going -q -b html
              "${PROJECT_SOURCE_DIR}/docs/python-api" "${python_docs_output}"
      DEPENDS interfaceapi_python
      COMMENT "Building the Python API reference (Sphinx, warnings as errors)"
      VERBATIM)
  else()
    add_custom_target(python_docs
      COMMAND "${CMAKE_COMMAND}" -E echo "python_docs: Sphinx is missing; install Debian's python3-sphinx"
      COMMAND "${CMAKE_COMMAND}" -E false
      VERBATIM)
  endif()
endif()

# The caller's surface: the host runtime's handles and values, the foundation's exceptions and
# function identity, the application and its hospice, the umbrella header and the generated
# family headers (their generator writes the comments). Left out: the runtime's pin frames and
# thread state (the envelopes' machinery), and the other layers' headers, which callers do
# not include.
set(docs_runtime "${PROJECT_SOURCE_DIR}/host/runtime/include/interfaceapi/host")
set(docs_foundation "${PROJECT_SOURCE_DIR}/host/foundation/include/interfaceapi/foundation")
set(docs_db "${PROJECT_SOURCE_DIR}/host/db/include/interfaceapi/db")
set(docs_headers
  ${docs_runtime}/Box.h ${docs_runtime}/Enumerable.h ${docs_runtime}/Enumeration.h
  ${docs_runtime}/Exception.h ${docs_runtime}/GC.h ${docs_runtime}/Handle.h
  ${docs_runtime}/IDisposable.h ${docs_runtime}/KeyValuePair.h ${docs_runtime}/List.h
  ${docs_runtime}/Object.h ${docs_runtime}/Runtime.h ${docs_runtime}/String.h
  ${docs_runtime}/StringBuilder.h ${docs_runtime}/Type.h
  ${docs_foundation}/ApplicationException.h ${docs_foundation}/ApplicationExceptionProxy.h
  ${docs_foundation}/ArgumentNullExceptionProxy.h ${docs_foundation}/ExceptionProxy.h
  ${docs_foundation}/FunctionIdProxy.h ${docs_foundation}/InternalExceptionProxy.h
  ${docs_foundation}/InvalidObjectExceptionProxy.h
  ${docs_db}/OskeraApplication.h ${docs_db}/DiscardedObjectsHospice.h
  "${PROJECT_SOURCE_DIR}/source/foundation/interfaceapi/include/interfaceapi/InterfaceAPI.h")
file(GLOB docs_generated_headers CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/source/foundation/interfaceapi/gensrc/include/interfaceapi/proxies/*.h")
list(SORT docs_generated_headers)
list(APPEND docs_headers ${docs_generated_headers})

find_package(Doxygen 1.9 QUIET)
if(NOT DOXYGEN_FOUND)
  add_custom_target(docs
    COMMAND "${CMAKE_COMMAND}" -E echo "docs: Doxygen is missing; install Debian's doxygen"
    COMMAND "${CMAKE_COMMAND}" -E false
    VERBATIM)
  return()
endif()

set(docs_output "${CMAKE_BINARY_DIR}/docs/api")
list(JOIN docs_headers " " docs_input)
set(docs_strip "${PROJECT_SOURCE_DIR}")
set(docs_strip_include "${PROJECT_SOURCE_DIR}/host/runtime/include \
${PROJECT_SOURCE_DIR}/host/foundation/include ${PROJECT_SOURCE_DIR}/host/db/include \
${PROJECT_SOURCE_DIR}/source/foundation/interfaceapi/include \
${PROJECT_SOURCE_DIR}/source/foundation/interfaceapi/gensrc/include")
configure_file("${PROJECT_SOURCE_DIR}/docs/Doxyfile.in" "${docs_output}/Doxyfile" @ONLY)

add_custom_command(OUTPUT "${docs_output}/html/index.html"
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${docs_output}/html"
  COMMAND Doxygen::doxygen "${docs_output}/Doxyfile"
  DEPENDS ${docs_headers} "${PROJECT_SOURCE_DIR}/docs/Doxyfile.in"
  COMMENT "Building the API reference (Doxygen, warnings as errors)"
  VERBATIM)
add_custom_target(docs DEPENDS "${docs_output}/html/index.html")
