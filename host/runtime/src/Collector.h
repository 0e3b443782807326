// The collector: the finaliser queue, the one finaliser thread and its shutdown at exit.
#pragma once

#include <condition_variable>
#include <host/Object.h>
#include <mutex>
#include <thread>

namespace host::detail {

class Collector {
public:
    // The one instance; never destroyed, so it works during static destruction too.
    static Collector& instance();

    // Queues an unreachable object for the finaliser thread, starting the thread on first
    // need. Allocates nothing after the start. Once the thread has stopped (process exit),
    // finalises and destroys the object on the calling thread instead.
    void enqueue(implementation::Object* object) noexcept;
    void waitForPending();

    // Runs Finalize() (reporting what it throws) and destroys the object, unless
    // Finalize() made it reachable again.
    static void finalizeAndDestroy(implementation::Object* object) noexcept;

private:
    enum class State { NotStarted, Running, Stopping, Stopped };

    Collector() = default;

    bool startLocked() noexcept;
    void run();
    static void shutdownAtExit();
    implementation::Object* popLocked() noexcept;
    void drainOnThisThread();

    std::mutex m_mutex;
    std::condition_variable m_work; // the finaliser thread waits for objects or the stop
    std::condition_variable m_idle; // WaitForPendingFinalizers waits for the empty queue
    implementation::Object* m_head = nullptr;
    implementation::Object* m_tail = nullptr;
    bool m_busy = false; // the finaliser thread is finalising one object
    State m_state = State::NotStarted;
    std::thread* m_thread = nullptr;
};

} // namespace host::detail
