// Ownership of native objects by proxies: the bases of every proxy object class.
#pragma once

#include <atomic>
#include <utility>

#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/host/IDisposable.h>
#include <interfaceapi/host/Object.h>
#include <interfaceapi/host/PinnedRelease.h>
#include <interfaceapi/proxies/DeferredDestruction.h>
#include <interfaceapi/proxies/InterfaceAPIManagedWeakPointer.h>

namespace Tavenor::Oskera::Proxy::DB::detail {

// False for every type, and only known once instantiated: a constructor template that exists
// to refuse an argument says why with static_assert(refused_argument_v<T>, "...").
template <class T>
inline constexpr bool refused_argument_v = false;

// The pointer a proxy owns its native object through. It reads and assigns like a plain
// pointer; release takes it with one atomic exchange, so of several threads that dispose
// one proxy at once exactly one receives the object and destroys it. Reads are sequentially
// consistent (a plain load on x86-64 and AArch64): where the process has no heavy fence, a
// call's pins are published with a sequentially consistent store, and this read must not
// pass it (host/PinFrame.h).
template <class Native>
class OwnedPointer {
public:
    OwnedPointer() noexcept = default;
    explicit OwnedPointer(Native* object) noexcept
        : m_object(object) {}
    OwnedPointer(const OwnedPointer&) = delete;
    OwnedPointer& operator=(const OwnedPointer&) = delete;

    OwnedPointer& operator=(Native* object) noexcept {
        m_object.store(object, std::memory_order_release);
        return *this;
    }
    operator Native*() const noexcept { return m_object.load(std::memory_order_seq_cst); }
    Native* operator->() const noexcept { return *this; }

    // The object, leaving null behind; null for every caller but the first.
    Native* take() noexcept { return m_object.exchange(nullptr, std::memory_order_seq_cst); }

private:
    std::atomic<Native*> m_object{nullptr};
};

// Exported: generated object classes, exported themselves, derive from them.
template <class Native>
class [[gnu::visibility("default")]] OwningProxy;
template <class Table>
class [[gnu::visibility("default")]] SimpleTableProxy;

// Base of every proxy object class: owns at most one native object, m_pOwnedObject.
//
// A live proxy owns its object; an empty one (disposed, finalised, or made over a pointer
// with owned false) holds null and never touches a native object again. Disposal destroys
// the object at once on the caller's thread. Finalisation runs on the collector's thread,
// where native objects must not die: the object goes to the application's hospice, which
// destroys it later, or is abandoned when there is no application. No flag records a
// disposal: a second Dispose finds null and does nothing.
//
// Threads. Any thread may use a proxy, and any thread may dispose it, also while calls on
// other threads, or a native callback of a call on its own thread, are using it: every call
// pins its proxies (host/PinFrame.h) before it reads their native objects, and disposal
// takes the native pointer first and then leaves its destruction to the last call that
// still pins the proxy (host/PinnedRelease.h). With no call in flight it destroys at once on
// the disposing thread. Calls already running finish on the object they started with;
// later calls find the proxy empty. Racing disposals destroy the object once: the pointer
// is taken with an atomic exchange.
//
// Every member here is bare: no guard, no translation; what it raises reaches its caller.
template <class Native>
class OwningProxy : public host::implementation::Object,
                    public virtual host::implementation::IDisposable {
public:
    // Disposable protocol: release now, then tell the collector not to finalise this proxy.
    void Dispose() final {
        Dispose(true);
        host::GC::SuppressFinalize(*this);
    }

    // Releases the owned native object, if any: at once when disposing, else deferred.
    virtual void ReleaseUnmanagedResources(bool disposing) {
        // Taken first, so the proxy is empty whatever the release below does; taken
        // atomically, so racing disposals destroy it once.
        Native* const object = m_pOwnedObject.take();
        if (object == nullptr) {
            return; // referencing or empty: never destroys anything
        }
        if (disposing) {
            host::ReleaseWhenUnpinned(*this, object, &destroyNative);
            return;
        }
        if (OskeraApplication* const application = OskeraApplication::getApplication_()) {
            application->getDiscardedObjectsHospice().addOne(object);
        }
        // Without an application the object is abandoned, neither destroyed nor queued: the
        // native libraries may not be running (the process is starting or ending), and there is
        // nobody the collector's thread could hand the object to.
    }

    // Whether the proxy owns a native object (IsValidObject of the owning proxy classes).
    bool IsValid() const noexcept { return m_pOwnedObject != nullptr; }

protected:
    // Class operator delete where the class has one, else the global one.
    static void destroyNative(void* object) noexcept { delete static_cast<Native*>(object); }

    OwningProxy() noexcept = default;
    // With owned false the pointer is neither stored nor refused here: the proxy is empty.
    // The caller's frame raises for a null object.
    OwningProxy(Native* object, bool owned) noexcept
        : m_pOwnedObject(owned ? object : nullptr) {}

    // Shared body of disposal (true) and finalisation (false).
    virtual void Dispose(bool disposing) {
        if (disposing) {
            DestructorBody();
            return;
        }
        // The host's own finalisation runs even when the finaliser body fails.
        try {
            FinalizerBody();
        } catch (...) {
            host::implementation::Object::Finalize();
            throw;
        }
        host::implementation::Object::Finalize();
    }

    void Finalize() override { Dispose(false); }

    // The destructor body of the host class: release now.
    void DestructorBody() { ReleaseUnmanagedResources(true); }
    // The finaliser body of the host class: release deferred.
    void FinalizerBody() { ReleaseUnmanagedResources(false); }

    OwnedPointer<Native> m_pOwnedObject;
};

// Base of the four simple table proxies: a table proxy owns its table (live) or reaches a
// document's table through the weak reference m_wpRefObject (referencing). The member is
// created with the proxy and disposed with it; it never destroys the table it refers to.
template <class Table>
class SimpleTableProxy : public OwningProxy<Table> {
public:
    using OwningProxy<Table>::Dispose;

    // IsValidObject: an owned table, else whether the weak reference still reaches one.
    bool IsValid() const { return this->m_pOwnedObject != nullptr || m_wpRefObject.isValid(); }

    // The table to act on: the owned one (the link is not read), else the referenced one,
    // validated; InvalidObjectExceptionProxy once disposed or once the table is gone. Inline
    // in every envelope, as a few loads and tests: as a call, what the envelope keeps across
    // it (a lookup's key) needs a callee-saved register, and GCC's inlining budget for the
    // unit does not always stretch to it.
    [[gnu::always_inline]] Table* getNativeObject() const {
        Table* const owned = this->m_pOwnedObject;
        return owned != nullptr ? owned : m_wpRefObject.getValidPtr();
    }

protected:
    using WeakReference = InterfaceAPIManagedWeakPointer<Table>;

    // Default constructors: the weak reference starts with no native weak pointer;
    // adoptNewTable then owns the new table and links the weak reference to nothing.
    SimpleTableProxy()
        : m_wpRefObject(host::gcnew<WeakReference>()) {}

    // (object, owned): owned true owns object and links the weak reference to nothing;
    // owned false references object weakly and owns nothing. The frame of the derived
    // constructor raises for a null object, after calling releaseWeakReference.
    SimpleTableProxy(Table* object, bool owned)
        : OwningProxy<Table>(object, owned)
        , m_wpRefObject(host::gcnew<WeakReference>(owned ? nullptr : object)) {}

    // Runs the construction function under the caller's guard and owns its table. On any
    // failure no table is left behind and the weak reference is disposed before the failure
    // leaves the constructor.
    template <class Construct>
    void adoptNewTable(Construct&& construct) {
        try {
            this->m_pOwnedObject = std::forward<Construct>(construct)();
            m_wpRefObject.assign(nullptr);
        } catch (...) {
            delete this->m_pOwnedObject.take();
            releaseWeakReference();
            throw;
        }
    }

    // Disposes the weak reference: for constructors that fail after creating it.
    void releaseWeakReference() { m_wpRefObject.Dispose(); }

    // Disposal also disposes the weak reference, even when releasing the table failed, and
    // like the table its link outlives the calls that pin this proxy. Finalisation leaves the
    // weak reference object to its own finalisation.
    void Dispose(bool disposing) override {
        if (!disposing) {
            OwningProxy<Table>::Dispose(false);
            return;
        }
        try {
            this->DestructorBody();
        } catch (...) {
            m_wpRefObject.DisposeHeldBy(*this);
            throw;
        }
        m_wpRefObject.DisposeHeldBy(*this);
    }

    WeakReference m_wpRefObject;
};

} // namespace Tavenor::Oskera::Proxy::DB::detail
