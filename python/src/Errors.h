// Registers the translation of host exceptions into Python exceptions.
#pragma once

#include <pybind11/pybind11.h>

#include "StringCaster.h"

namespace py = pybind11;

namespace interfaceapi_python {

void registerErrors();

} // namespace interfaceapi_python
