// The C interface's shared functions: freeing strings and handle arrays, the application
// and its hospice, settling the collector, and the counters.
#include <atomic>

#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>

#include "Bridge.h"

// C callers hold only a pointer to this type. The C++ application sits inside it by value, so it
// is built by the new in iapi_application_create and ended by the delete in
// iapi_application_destroy.
struct iapi_application {
    OskeraApplication application;

    explicit iapi_application(std::int32_t capacity)
        : application(capacity) {}
};

namespace interfaceapi_c {
namespace {

// Running total for the whole process, never reset, so it outlives any one application. Relaxed
// order is enough because the number guards no other data.
std::atomic<std::int64_t> g_recordsEmptied{0};

// Emptying goes through here so that the count returned and the running total stay in step.
std::int32_t emptyHospice(OskeraApplication& application) {
    const std::int32_t emptied = application.getDiscardedObjectsHospice().emptyHospice();
    g_recordsEmptied.fetch_add(emptied, std::memory_order_relaxed);
    return emptied;
}

// Waits for the finaliser and empties the hospice until neither has anything left: what a
// round destroys may release further host objects. The bound keeps a fault from hanging.
std::int64_t settle() {
    std::int64_t emptied = 0;
    for (int round = 0; round < 16; ++round) {
        host::GC::WaitForPendingFinalizers();
        // Looked up afresh each round, since there may be no application. Then the round counts 0
        // and the finaliser's pending objects alone decide whether to go on.
        OskeraApplication* const application = OskeraApplication::getApplication_();
        const std::int32_t now = application != nullptr ? emptyHospice(*application) : 0;
        emptied += now;
        // Both must be zero in the same round. Rounds that empty 3, 2 and 0 records, with nothing
        // pending after the last, return 5; a round that empties 0 with objects still pending is
        // followed by another, up to the bound.
        if (now == 0 && host::GC::ObjectsPending() == 0) {
            break;
        }
    }
    return emptied;
}

std::int64_t nativeObjectsAlive() noexcept {
    std::int64_t alive = 0;
    // The classes are read one after another, so the sum is no snapshot while other threads create
    // or destroy objects.
    for (int c = 0; c < interface_diagnostics::kNativeClassCount; ++c) {
        alive += interface_diagnostics::liveInstances(
            static_cast<interface_diagnostics::NativeClass>(c));
    }
    return alive;
}

constexpr Site kCreate{u"iapi_application_create", u"capi/src/Core.cpp"};
constexpr Site kDestroy{u"iapi_application_destroy", u"capi/src/Core.cpp"};
constexpr Site kEmpty{u"iapi_application_empty_hospice", u"capi/src/Core.cpp"};
constexpr Site kStatistics{u"iapi_get_statistics", u"capi/src/Core.cpp"};

} // namespace
} // namespace interfaceapi_c

using namespace interfaceapi_c;

extern "C" {

void iapi_string_free(iapi_string* string) {
    // The view is the owned string's first member: the same address.
    delete reinterpret_cast<OwnedString*>(string);
}

// Frees the array alone: the handles stored in it stay live and still have to be released.
void iapi_handles_free(void* handles) {
    std::free(handles);
}

iapi_status iapi_application_create(int32_t hospiceCapacity, iapi_application** result,
                                    iapi_error** error) {
    try {
        // Checked before anything is made, so a refusal leaves no application behind without an
        // owner.
        requireOut(result, kCreate, __LINE__, u"result");
        *result = new iapi_application(hospiceCapacity);
        return IAPI_OK;
    } catch (...) {
        // If the constructor threw, *result has not been written.
        return fail(error);
    }
}

iapi_status iapi_application_destroy(iapi_application* application, iapi_error** error) {
    try {
        requireOut(application, kDestroy, __LINE__, u"application");
        settle();
        // What settle emptied is already in the total, so only the records still held are added,
        // and before the delete, while the hospice can be asked. If settle empties 5 and 2 remain,
        // the total grows by 7.
        g_recordsEmptied.fetch_add(application->application.getDiscardedObjectsHospice().count(),
                                   std::memory_order_relaxed);
        delete application;
        return IAPI_OK;
    } catch (...) {
        return fail(error);
    }
}

iapi_status iapi_application_empty_hospice(iapi_application* application, int32_t* emptied,
                                           iapi_error** error) {
    try {
        requireOut(application, kEmpty, __LINE__, u"application");
        // One pass only, without waiting for the finaliser as iapi_settle does.
        const std::int32_t count = emptyHospice(application->application);
        if (emptied != nullptr) {
            *emptied = count;
        }
        return IAPI_OK;
    } catch (...) {
        return fail(error);
    }
}

iapi_status iapi_settle(int64_t* emptied, iapi_error** error) {
    try {
        const std::int64_t count = settle();
        // The count is optional; the work is done either way.
        if (emptied != nullptr) {
            *emptied = count;
        }
        return IAPI_OK;
    } catch (...) {
        return fail(error);
    }
}

iapi_status iapi_get_statistics(iapi_statistics* result, iapi_error** error) {
    try {
        requireOut(result, kStatistics, __LINE__, u"result");
        OskeraApplication* const application = OskeraApplication::getApplication_();
        result->objects_created = host::GC::ObjectsCreated();
        result->objects_disposed = host::GC::ObjectsDisposed();
        result->objects_finalized = host::GC::ObjectsFinalized();
        result->objects_pending = host::GC::ObjectsPending();
        // With no application, held and capacity both read 0, while the emptied total below keeps
        // its value.
        result->hospice_held =
            application != nullptr ? application->getDiscardedObjectsHospice().count() : 0;
        result->hospice_capacity =
            application != nullptr ? application->getDiscardedObjectsHospice().capacity() : 0;
        result->hospice_emptied = g_recordsEmptied.load(std::memory_order_relaxed);
        result->native_objects_alive = nativeObjectsAlive();
        result->handles_live = handles().live();
        return IAPI_OK;
    } catch (...) {
        return fail(error);
    }
}

} // extern "C"
