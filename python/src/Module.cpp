// The extension module interfaceapi._native: the generated bindings, the application that
// takes what Python's collector releases, the runtime's counters and the mapping files.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>

#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>

#include "Errors.h"
#include "Mapping.h"
#include "ProxyBinding.h"

namespace interfaceapi_python {

void bindEnumerations(py::module_& module);
void bindProxies(py::module_& module);

namespace {

constexpr std::int32_t kDefaultCapacity = 1024;

// The application in force: the module's own, or the one the program made. Owned here and
// destroyed explicitly (program's close, interpreter exit), never by a static destructor.
// Emptying its hospice runs without the interpreter lock, on whatever thread ran the
// collector, so the application is guarded by a lock of its own, held by every emptying and
// every replacement throughout: an emptying that began before a close finishes on the old
// hospice before it goes, and one that begins after finds the new application. Nothing
// that holds this lock needs the interpreter's.
std::mutex g_applicationLock;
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

// Callers hold g_applicationLock.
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
// Callers hold g_applicationLock.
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
    const std::lock_guard lock(g_applicationLock);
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
        binding::withoutGil([&] {
            const std::lock_guard lock(g_applicationLock);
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
        });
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
        binding::withoutGil([] {
            const std::lock_guard lock(g_applicationLock);
            settle();
            delete g_application;
            g_application = nullptr;
            g_programApplication = false;
            g_application = new OskeraApplication(kDefaultCapacity);
        });
    }

private:
    bool m_open = false;
};

struct HospiceCounts {
    std::int64_t held = 0;
    std::int64_t capacity = 0;
    std::int64_t emptied = 0;
};

HospiceCounts hospiceCounts() {
    return binding::withoutGil([] {
        const std::lock_guard lock(g_applicationLock);
        HospiceCounts counts;
        if (g_application != nullptr) {
            counts.held = g_application->getDiscardedObjectsHospice().count();
            counts.capacity = g_application->getDiscardedObjectsHospice().capacity();
        }
        counts.emptied = g_recordsEmptied;
        return counts;
    });
}

// fork(): the lock is held across it, so that the child copies an application that no
// emptying is changing; the child has none of the parent's other threads, so its lock is new.
void lockApplicationForFork() {
    g_applicationLock.lock();
}
void unlockApplicationAfterFork() {
    g_applicationLock.unlock();
}
void newApplicationLockInChild() {
    new (&g_applicationLock) std::mutex;
}

py::dict statistics() {
    const HospiceCounts hospice = hospiceCounts();
    py::dict counts;
    counts["objects_created"] = host::GC::ObjectsCreated();
    counts["objects_disposed"] = host::GC::ObjectsDisposed();
    counts["objects_finalized"] = host::GC::ObjectsFinalized();
    counts["objects_pending"] = host::GC::ObjectsPending();
    counts["hospice_held"] = hospice.held;
    counts["hospice_capacity"] = hospice.capacity;
    counts["hospice_emptied"] = hospice.emptied;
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
        pthread_atfork(&lockApplicationForFork, &unlockApplicationAfterFork,
                       &newApplicationLockInChild);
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
        return binding::withoutGil([] {
            const std::lock_guard lock(g_applicationLock);
            return emptyHospice();
        });
    });
    module.def("_settle", [] {
        return binding::withoutGil([] {
            const std::lock_guard lock(g_applicationLock);
            return settle();
        });
    });
    module.def("_statistics", &statistics);
    bindMapping(module);
}
