// Host exceptions raised as Python exceptions: each exception proxy as its class of
// interfaceapi._errors with its identity and argument name, the runtime's own as built-ins.
#include "Errors.h"

#include <new>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/foundation/ApplicationException.h>

#include "StringCaster.h"

namespace interfaceapi_python {
namespace {

using namespace Tavenor::Oskera::Proxy::DB;

// Kept for the interpreter's life: never released, so nothing runs at static destruction.
py::module_* g_errors = nullptr;

py::object text(const host::String& value) {
    return py::cast(value);
}

py::object functionId(const FunctionIdProxy& id) {
    return g_errors->attr("FunctionId")(text(id.Function()), text(id.File()), id.Line());
}

// Raises an instance of the class named `name`: the exception object is made here, so that
// its keyword attributes are set however Python chains it.
void raise(const char* name, const host::Exception& e, const FunctionIdProxy* id,
           const host::String* argument, const host::String* parameterText) {
    py::dict keywords;
    if (id != nullptr) {
        keywords["function_id"] = functionId(*id);
    }
    if (argument != nullptr) {
        keywords["argument_name"] = text(*argument);
    }
    if (parameterText != nullptr) {
        keywords["parameter_text"] = text(*parameterText);
    }
    const py::object cls = g_errors->attr(name);
    const py::object instance = cls(text(e.Message()), **keywords);
    PyErr_SetObject(cls.ptr(), instance.ptr());
}

void raiseNative(const char* name, const char* message) {
    const py::object cls = g_errors->attr(name);
    const py::object instance = cls(py::str(message));
    PyErr_SetObject(cls.ptr(), instance.ptr());
}

void builtin(PyObject* type, const host::Exception& e) {
    PyErr_SetString(type, e.what());
}

void translate(std::exception_ptr caught) {
    try {
        std::rethrow_exception(caught);
    } catch (const ArgumentNullExceptionProxy& e) {
        raise("ArgumentNullError", e, &e.FunctionId(), &e.ArgumentName(), &e.ParameterText());
    } catch (const InvalidObjectExceptionProxy& e) {
        raise("InvalidObjectError", e, &e.FunctionId(), nullptr, nullptr);
    } catch (const InternalExceptionProxy& e) {
        raise("InternalError", e, &e.FunctionId(), nullptr, nullptr);
    } catch (const ApplicationExceptionProxy& e) {
        raise("ApplicationError", e, nullptr, nullptr, nullptr);
    } catch (const host::ArgumentOutOfRangeException& e) {
        builtin(PyExc_IndexError, e);
    } catch (const host::OutOfMemoryException&) {
        PyErr_NoMemory();
    } catch (const host::InvalidCastException& e) {
        builtin(PyExc_TypeError, e);
    } catch (const host::NullReferenceException& e) {
        builtin(PyExc_ReferenceError, e);
    } catch (const host::InvalidOperationException& e) {
        builtin(PyExc_RuntimeError, e);
    } catch (const host::Exception& e) {
        builtin(PyExc_RuntimeError, e);
    } catch (const ApplicationException& e) {
        // The native side's own refusal outside any proxy (a second application).
        raiseNative("ApplicationError", e.what());
    }
    // Anything else (std::bad_alloc included) goes on to pybind11's own translation.
}

} // namespace

void registerErrors() {
    g_errors = new py::module_(py::module_::import("interfaceapi._errors"));
    py::register_exception_translator(&translate);
}

} // namespace interfaceapi_python
