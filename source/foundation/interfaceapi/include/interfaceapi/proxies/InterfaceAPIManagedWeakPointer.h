// The weak reference through which a simple table proxy reaches a table that a document owns.
#pragma once

#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

#include <interfaceapi/host/GC.h>
#include <interfaceapi/host/Handle.h>
#include <interfaceapi/host/IDisposable.h>
#include <interfaceapi/host/Object.h>
#include <interfaceapi/host/PinnedRelease.h>
#include <interfaceapi/utility/ReferenceableClass.h>

namespace Tavenor::Oskera::Proxy::DB::detail {
// The raising halves of the checks below: out of line and cold, so that the test which every
// operation makes stays a compare and a branch not taken.
[[noreturn, gnu::cold, gnu::visibility("default")]] void raiseInvalidManagedInstance();
[[noreturn, gnu::cold, gnu::visibility("default")]] void raiseInvalidNativeInstance();
} // namespace Tavenor::Oskera::Proxy::DB::detail

// Raise InvalidObjectExceptionProxy when p is null. validateManagedInstance reports a proxy
// (or weak reference) that holds no native object any more: "The managed object is not
// valid."; validateNativeInstance reports a native object that has been destroyed under a
// weak reference. Every operation calls them before it reaches a native object. The
// exceptions carry the identity of these two functions.
inline void validateManagedInstance(const void* p) {
    if (p == nullptr) [[unlikely]] {
        Tavenor::Oskera::Proxy::DB::detail::raiseInvalidManagedInstance();
    }
}
inline void validateNativeInstance(const void* p) {
    if (p == nullptr) [[unlikely]] {
        Tavenor::Oskera::Proxy::DB::detail::raiseInvalidNativeInstance();
    }
}

namespace Tavenor::Oskera::Proxy::DB {

template <class Table>
class InterfaceAPIManagedWeakPointer;

namespace detail {

// The native weak pointer over a table class: a ProxyLink and nothing more.
template <class Table>
class WeakPointer final : public ProxyLink {
public:
    using ProxyLink::ProxyLink;
};

} // namespace detail

namespace implementation {

// Exported: the simple table proxies, exported themselves, hold one.
template <class Table>
class [[gnu::visibility("default")]] InterfaceAPIManagedWeakPointer;

// A host object owning at most one native weak pointer to a table. States: none (no native
// weak pointer), linked to nothing (a link over null), linked, and stale (the table died).
// Every member is bare: what it raises reaches its caller unchanged.
template <class Table>
class InterfaceAPIManagedWeakPointer final : public host::implementation::Object,
                                             public virtual host::implementation::IDisposable {
    static_assert(std::is_base_of_v<ReferenceableClass, Table>,
                  "only referenceable tables can be reached weakly");

public:
    // State none.
    InterfaceAPIManagedWeakPointer() noexcept = default;
    // Linked to pObject, or linked to nothing when pObject is null.
    explicit InterfaceAPIManagedWeakPointer(Table* pObject)
        : m_weakPtr(newWeakPointer(pObject)) {}
    ~InterfaceAPIManagedWeakPointer() override { deleteWeakPointer(); }

    // Releases the current native weak pointer, then links as the constructor does.
    void assign(Table* pObject) {
        deleteWeakPointer();
        m_weakPtr.store(newWeakPointer(pObject), std::memory_order_release);
    }

    // Whether the link still reaches a table. Only the link's atomic address is read: the table
    // is neither touched nor cast to, so the answer is sound while another thread destroys it.
    bool isValid() const noexcept {
        detail::WeakPointer<Table>* const weak = m_weakPtr.load(std::memory_order_acquire);
        return weak != nullptr && weak->ptr() != nullptr;
    }

    // The table, or InvalidObjectExceptionProxy: "not valid" without a native weak pointer,
    // the referenced-object message once the table has been destroyed (or for a link to
    // nothing).
    Table* getValidPtr() const {
        // Sequentially consistent, a plain load on x86-64 and AArch64: where opens are fenced,
        // the call's pin store must come before this read (host/PinFrame.h).
        detail::WeakPointer<Table>* const weak = m_weakPtr.load(std::memory_order_seq_cst);
        validateManagedInstance(weak);
        Table* table = toTable(weak->ptr());
        validateNativeInstance(table);
        return table;
    }

    // Disposable protocol: release now, then no finalisation.
    void Dispose() final {
        Dispose(true);
        host::GC::SuppressFinalize(*this);
    }

    // Disposal by the table proxy that holds this reference: calls on that proxy, on other
    // threads or further out on this one, may be reading the link, so it is released once no
    // call pins `holder` (host/PinnedRelease.h), and at once when none does.
    void DisposeHeldBy(host::implementation::Object& holder) {
        if (detail::WeakPointer<Table>* const weak =
                m_weakPtr.exchange(nullptr, std::memory_order_seq_cst)) {
            host::ReleaseWhenUnpinned(holder, weak, &destroyLink);
        }
        host::GC::SuppressFinalize(*this);
    }

protected:
    virtual void Dispose(bool disposing) {
        if (disposing) {
            deleteWeakPointer();
            return;
        }
        // The weak pointer is released right here on the finaliser thread: a ProxyLink may
        // end on any thread, so it never goes to the hospice.
        deleteWeakPointer();
        host::implementation::Object::Finalize();
    }

    void Finalize() override { Dispose(false); }

private:
    // Allocation failure leaves no native weak pointer (state none); a failing link
    // constructor gives the storage back and passes its failure on (new-expression rules).
    static detail::WeakPointer<Table>* newWeakPointer(Table* pObject) {
        ReferenceableClass* part =
            pObject != nullptr ? static_cast<ReferenceableClass*>(pObject)->asReferenceableClass()
                               : nullptr;
        return new (std::nothrow) detail::WeakPointer<Table>(part);
    }

    static Table* toTable(ReferenceableClass* part) noexcept {
        return part != nullptr ? static_cast<Table*>(part) : nullptr;
    }

    Table* ptr() const noexcept {
        detail::WeakPointer<Table>* const weak = m_weakPtr.load(std::memory_order_acquire);
        return weak != nullptr ? toTable(weak->ptr()) : nullptr;
    }

    static void destroyLink(void* weak) noexcept {
        delete static_cast<detail::WeakPointer<Table>*>(weak);
    }

    // Destroying the link ends it and leaves the table alone; it never throws. Taken with
    // an atomic exchange, so that a table proxy disposed by several threads at once
    // destroys its link once.
    void deleteWeakPointer() noexcept {
        delete m_weakPtr.exchange(nullptr, std::memory_order_seq_cst);
    }

    std::atomic<detail::WeakPointer<Table>*> m_weakPtr{nullptr};
};

} // namespace implementation

// Handle of the weak reference object; only the simple table proxies hold one.
template <class Table>
class InterfaceAPIManagedWeakPointer
    : public host::Handle<implementation::InterfaceAPIManagedWeakPointer<Table>> {
    using Base = host::Handle<implementation::InterfaceAPIManagedWeakPointer<Table>>;

public:
    using Base::Base;

    void assign(Table* pObject) const { this->deref().assign(pObject); }
    bool isValid() const { return this->deref().isValid(); }
    Table* getValidPtr() const { return this->deref().getValidPtr(); }
    void Dispose() const { this->deref().Dispose(); }
    void DisposeHeldBy(host::implementation::Object& holder) const {
        this->deref().DisposeHeldBy(holder);
    }
};

} // namespace Tavenor::Oskera::Proxy::DB
