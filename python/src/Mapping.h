// interfaceapi.mapping's native half: the tool's reader and writer over the proxies' tables.
#pragma once

#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace interfaceapi_python {

void bindMapping(py::module_& module);

} // namespace interfaceapi_python
