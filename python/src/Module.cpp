// The extension module interfaceapi._native: the generated bindings, the application that
// takes what Python's collector releases, the runtime's counters and the mapping files.
#include "Errors.h"
#include "Mapping.h"
#include "ProxyBinding.h"

#include <cstdio>
#include <cstdlib>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>
#include <memory>

namespace interfaceapi_python {

void bindEnumerations(py::module_& module);
void bindProxies(py::module_& module);

namespace {

constexpr std::int32_t kDefaultCapacity = 1024;

// The application in force: the module's own, or the one the program made. Owned here and
// destroyed explicitly (program's close, interpreter exit), never by a static destructor.
OskeraApplication* g_application = nullptr;
bool g_programApplication = false;
std::int64_t g_recordsEmptied = 0;

std::int64_t nativeObjectsAlive() {
    std::int64_t alive = 0;
    for (int c = 0; c < interface_diagnostics::kNativeClassCount; ++c) {
        alive += interface_diagnostics::liveInstances(
            static_cast<interface_diagnostics::NativeClass>(c));
    }
    return alive;
}

std::int32_t emptyHospice() {
    if (g_application == nullptr) {
        return 0;
    }
    const std::int32_t emptied = g_application->getDiscardedObjectsHospice().emptyHospice();
    g_recordsEmptied += emptied;
    return emptied;
}

// Waits for the finaliser and empties the hospice until neither has anything left: what a
// round destroys may release further host objects. The bound keeps a fault from hanging.
std::int64_t settle() {
    std::int64_t emptied = 0;
    for (int round = 0; round < 16; ++round) {
        host::GC::WaitForPendingFinalizers();
        const std::int32_t now = emptyHospice();
        emptied += now;
        if (now == 0 && host::GC::ObjectsPending() == 0) {
            break;
        }
    }
    return emptied;
}

// After the interpreter has freed what it frees at exit: the last finalisations, the
// hospice emptied by the application's destruction, and (on request) a word on what is left.
void atInterpreterExit() {
    settle();
    delete g_application;
    g_application = nullptr;
    if (std::getenv("INTERFACEAPI_EXIT_REPORT") != nullptr) {
        std::fprintf(stderr, "interfaceapi: native objects alive at exit: %lld\n",
                     static_cast<long long>(nativeObjectsAlive()));
    }
}

// interfaceapi.Application: the program's own application, in force from construction to
// close() (or the end of a with block), with the module's own back afterwards.
class ProgramApplication {
public:
    explicit ProgramApplication(std::int32_t capacity) {
        if (g_programApplication) {
            // The application's own refusal: at most one per process.
            OskeraApplication second(capacity);
        }
        auto made = [&] {
            settle();
            delete g_application;
            g_application = nullptr;
            return new OskeraApplication(capacity);
        };
        try {
            g_application = made();
        } catch (...) {
            g_application = new OskeraApplication(kDefaultCapacity);
            throw;
        }
        g_programApplication = true;
        m_open = true;
    }
    ProgramApplication(const ProgramApplication&) = delete;
    ProgramApplication& operator=(const ProgramApplication&) = delete;
    ~ProgramApplication() { close(); }

    void close() {
        if (!m_open) {
            return;
        }
        m_open = false;
        settle();
        delete g_application;
        g_programApplication = false;
        g_application = new OskeraApplication(kDefaultCapacity);
    }

private:
    bool m_open = false;
};

py::dict statistics() {
    py::dict counts;
    counts["objects_created"] = host::GC::ObjectsCreated();
    counts["objects_disposed"] = host::GC::ObjectsDisposed();
    counts["objects_finalized"] = host::GC::ObjectsFinalized();
    counts["objects_pending"] = host::GC::ObjectsPending();
    counts["hospice_held"] =
        g_application != nullptr ? g_application->getDiscardedObjectsHospice().count() : 0;
    counts["hospice_capacity"] =
        g_application != nullptr ? g_application->getDiscardedObjectsHospice().capacity() : 0;
    counts["hospice_emptied"] = g_recordsEmptied;
    counts["native_objects_alive"] = nativeObjectsAlive();
    return counts;
}

} // namespace

} // namespace interfaceapi_python

PYBIND11_MODULE(_native, module) {
    using namespace interfaceapi_python;
    module.doc() = "The proxies of the export mapping tables, generated from their description.";
    registerErrors();
    if (g_application == nullptr) {
        g_application = new OskeraApplication(kDefaultCapacity);
        Py_AtExit(&atInterpreterExit);
    }
    bindEnumerations(module);
    bindProxies(module);

    py::class_<ProgramApplication>(
        module, "_Application",
        "The program's own application and its hospice of the given capacity, in force from "
        "construction to close() (or the end of a with block); at most one at a time.")
        .def(py::init<std::int32_t>(), py::arg("capacity") = kDefaultCapacity)
        .def("close", &ProgramApplication::close,
             "Empties the hospice, destroys the application and puts the module's own back.")
        .def("__enter__", [](py::object self) { return self; })
        .def("__exit__", [](ProgramApplication& self, const py::args&) { self.close(); });
    module.def("_empty_hospice", [] {
        py::gil_scoped_release release;
        return emptyHospice();
    });
    module.def("_settle", [] {
        py::gil_scoped_release release;
        return settle();
    });
    module.def("_statistics", &statistics);
    bindMapping(module);
}
