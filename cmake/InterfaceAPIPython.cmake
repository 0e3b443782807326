# Finds what the Python package needs: a Python 3 interpreter with its development files, and
# pybind11. INTERFACEAPI_PYTHON (on when both are found) builds python/.
#
# One interpreter builds and tests the package. Python_EXECUTABLE chooses it; left unset, it
# is the system's /usr/bin/python3 where that exists (the interpreter Debian's python3-dev,
# pybind11-dev, python3-pytest and python3-mypy belong to, whatever python3 comes first on
# PATH), else the first on PATH.
if(NOT DEFINED Python_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The interpreter the Python package is built and tested for")
endif()
find_package(Python 3.9 QUIET COMPONENTS Interpreter Development.Module)
if(Python_FOUND)
  find_package(pybind11 2.6 CONFIG QUIET)
endif()
set(interfaceapi_python_default OFF)
# The fuzzing build instruments everything for libFuzzer, which an interpreter cannot host.
if(Python_FOUND AND pybind11_FOUND AND INTERFACEAPI_BUILD_APPS AND NOT INTERFACEAPI_FUZZ)
  set(interfaceapi_python_default ON)
endif()
option(INTERFACEAPI_PYTHON "Build the Python package (needs Python's development files and pybind11)"
       ${interfaceapi_python_default})
if(INTERFACEAPI_PYTHON)
  if(NOT (Python_FOUND AND pybind11_FOUND))
    message(FATAL_ERROR "INTERFACEAPI_PYTHON needs Python's development files (python3-dev) and pybind11 (pybind11-dev)")
  endif()
  if(NOT INTERFACEAPI_BUILD_APPS)
    message(FATAL_ERROR "INTERFACEAPI_PYTHON needs INTERFACEAPI_BUILD_APPS (the mapping file format)")
  endif()
  # Where the package goes under the prefix: the interpreter's site-packages for a prefix
  # installation (lib/python3.X/site-packages), which PYTHONPATH or a site .pth names.
  execute_process(
    COMMAND "${Python_EXECUTABLE}" -c "import sysconfig; print(sysconfig.get_path('platlib', 'posix_prefix', vars={'platbase': '', 'base': ''}).lstrip('/'))"
    OUTPUT_VARIABLE interfaceapi_site OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(INTERFACEAPI_PYTHON_INSTALL_DIR "${interfaceapi_site}" CACHE STRING
      "Where the Python package is installed, relative to the prefix")
  include(GNUInstallDirs)
  file(RELATIVE_PATH INTERFACEAPI_PYTHON_RPATH "/prefix/${INTERFACEAPI_PYTHON_INSTALL_DIR}/interfaceapi"
       "/prefix/${CMAKE_INSTALL_LIBDIR}")
  message(STATUS "Python package for ${Python_EXECUTABLE} (${Python_VERSION}), pybind11 ${pybind11_VERSION}")
endif()
