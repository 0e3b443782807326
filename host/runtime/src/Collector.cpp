// The collector: unreachable objects, the finaliser thread, GC's members, exit ordering.
//
// Shutdown order. The finaliser thread starts on the first object that needs finalising,
// and right then registers shutdownAtExit with std::atexit. The C++ runtime runs atexit
// functions and the destructors of static objects in one sequence, in reverse order of
// registration (or of completed construction). So at exit:
//   1. static objects constructed after the thread started are destroyed;
//   2. shutdownAtExit runs: it stops the thread once every queued object has been
//      finalised, including objects that finalisers queue meanwhile, and joins it;
//   3. static objects constructed before the thread started are destroyed - among them
//      the process-wide objects of other libraries that finalisers use (the application
//      and its hospice, the type map), which are made when their libraries load.
// Objects that become unreachable after step 2 (from static destructors, or from threads
// still running) are finalised and destroyed at once on the releasing thread, so every
// object that is not suppressed is finalised exactly once. The collector itself, its
// counters and the type objects are never destroyed.
//
// A finaliser that calls exit() runs shutdownAtExit on the finaliser thread: it then
// drains the queue on that thread and does not join itself.
#include "Collector.h"

#include "Counters.h"
#include "Demangle.h"
#include "PinFrames.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <host/Exception.h>
#include <host/GC.h>
#include <string>
#include <typeinfo>

namespace host {

namespace {

thread_local bool t_isFinalizerThread = false;

void reportFinalizeFailure(const implementation::Object& object, const char* what) noexcept {
    try {
        std::string type = detail::readableName(typeid(object));
        std::fprintf(stderr, "host runtime: Finalize() of %s threw %s; the object is destroyed\n",
                     type.c_str(), what);
    } catch (...) {
        std::fprintf(stderr, "host runtime: Finalize() threw %s; the object is destroyed\n", what);
    }
}

} // namespace

namespace detail {

void ObjectAccess::unreachable(implementation::Object* object) noexcept {
    if (deferIfPinned(object)) {
        return; // a call on this thread still uses it; its pin frame ends it later
    }
    if (object->m_finalizeSuppressed.load(std::memory_order_relaxed)) {
        delete object;
        return;
    }
    Collector::instance().enqueue(object);
}

Collector& Collector::instance() {
    static Collector* const collector = new Collector;
    return *collector;
}

void Collector::enqueue(implementation::Object* object) noexcept {
    std::unique_lock lock(m_mutex);
    if (m_state == State::NotStarted && !startLocked()) {
        m_state = State::Stopped;
    }
    if (m_state == State::Stopped) {
        lock.unlock();
        finalizeAndDestroy(object);
        return;
    }
    object->m_nextPending = nullptr;
    if (m_tail == nullptr) {
        m_head = object;
    } else {
        m_tail->m_nextPending = object;
    }
    m_tail = object;
    counters::pending.fetch_add(1, std::memory_order_relaxed);
    lock.unlock();
    m_work.notify_one();
}

bool Collector::startLocked() noexcept {
    try {
        m_thread = new std::thread([this] { run(); });
    } catch (...) {
        return false; // no thread: objects are finalised where they are released
    }
    m_state = State::Running;
    std::atexit(&Collector::shutdownAtExit);
    return true;
}

implementation::Object* Collector::popLocked() noexcept {
    implementation::Object* object = m_head;
    m_head = object->m_nextPending;
    if (m_head == nullptr) {
        m_tail = nullptr;
    }
    object->m_nextPending = nullptr;
    return object;
}

void Collector::run() {
    t_isFinalizerThread = true;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_head != nullptr || m_state == State::Stopping; });
        if (m_head == nullptr) {
            m_state = State::Stopped;
            m_idle.notify_all();
            return;
        }
        implementation::Object* object = popLocked();
        m_busy = true;
        lock.unlock();
        finalizeAndDestroy(object);
        lock.lock();
        m_busy = false;
        counters::pending.fetch_sub(1, std::memory_order_relaxed);
        if (m_head == nullptr) {
            m_idle.notify_all();
        }
    }
}

void Collector::waitForPending() {
    if (t_isFinalizerThread) {
        return; // waiting here would wait for ourselves
    }
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock,
                [this] { return (m_head == nullptr && !m_busy) || m_state == State::Stopped; });
}

void Collector::drainOnThisThread() {
    std::unique_lock lock(m_mutex);
    while (m_head != nullptr) {
        implementation::Object* object = popLocked();
        lock.unlock();
        finalizeAndDestroy(object);
        lock.lock();
        counters::pending.fetch_sub(1, std::memory_order_relaxed);
    }
    m_state = State::Stopped;
    m_idle.notify_all();
}

void Collector::shutdownAtExit() {
    Collector& collector = instance();
    {
        std::lock_guard lock(collector.m_mutex);
        if (collector.m_state != State::Running) {
            return;
        }
        collector.m_state = State::Stopping;
    }
    collector.m_work.notify_all();
    if (t_isFinalizerThread) {
        collector.drainOnThisThread();
        return;
    }
    collector.m_thread->join();
    delete collector.m_thread;
    collector.m_thread = nullptr;
}

void Collector::finalizeAndDestroy(implementation::Object* object) noexcept {
    // The finaliser's own reference: a handle to the object made and dropped inside
    // Finalize() must not end the object a second time.
    object->m_references.store(1, std::memory_order_relaxed);
    // Finalised once: if Finalize() makes the object reachable again, it is destroyed
    // without a second Finalize() unless Finalize() re-registers it.
    object->m_finalizeSuppressed.store(true, std::memory_order_relaxed);
    try {
        object->Finalize();
    } catch (const Exception& exception) {
        std::string what = "a host exception (" + exception.Message().ToUtf8() + ")";
        reportFinalizeFailure(*object, what.c_str());
    } catch (const std::exception& exception) {
        std::string what = std::string("a native exception (") + exception.what() + ")";
        reportFinalizeFailure(*object, what.c_str());
    } catch (...) {
        reportFinalizeFailure(*object, "an exception");
    }
    object->m_finalized = true;
    if (object->m_references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete object;
    }
}

} // namespace detail

void GC::SuppressFinalize(const Object& object) noexcept {
    if (implementation::Object* target = object.get()) {
        SuppressFinalize(*target);
    }
}

void GC::SuppressFinalize(implementation::Object& object) noexcept {
    object.m_finalizeSuppressed.store(true, std::memory_order_relaxed);
}

void GC::ReRegisterForFinalize(const Object& object) noexcept {
    if (implementation::Object* target = object.get()) {
        ReRegisterForFinalize(*target);
    }
}

void GC::ReRegisterForFinalize(implementation::Object& object) noexcept {
    object.m_finalizeSuppressed.store(false, std::memory_order_relaxed);
}

void GC::WaitForPendingFinalizers() {
    detail::Collector::instance().waitForPending();
}

bool GC::IsFinalizerThread() noexcept {
    return t_isFinalizerThread;
}

std::int64_t GC::ObjectsCreated() noexcept {
    return detail::counters::created.load(std::memory_order_relaxed);
}
std::int64_t GC::ObjectsDisposed() noexcept {
    return detail::counters::disposed.load(std::memory_order_relaxed);
}
std::int64_t GC::ObjectsFinalized() noexcept {
    return detail::counters::finalized.load(std::memory_order_relaxed);
}
std::int64_t GC::ObjectsPending() noexcept {
    return detail::counters::pending.load(std::memory_order_relaxed);
}

} // namespace host
