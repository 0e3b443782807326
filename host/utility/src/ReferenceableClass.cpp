// Weak links: the holder that owns an object's cell, the cell's reference count, and links.
#include <interfaceapi/utility/Allocators.h>
#include <interfaceapi/utility/ReferenceableClass.h>

using LinkPool = Allor::AlloType<Allor::kLinkPool>;

// --- ProxyObject -------------------------------------------------------------------------

void* ProxyObject::operator new(std::size_t size) {
    return LinkPool::allocate(size);
}

void ProxyObject::operator delete(void* p, std::size_t size) noexcept {
    LinkPool::deallocate(p, size);
}

void ProxyObject::release() noexcept {
    // acq_rel: the thread that frees the cell sees every earlier use of it by other threads.
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete this;
    }
}

// --- ReferenceableClass::ProxyHolder -----------------------------------------------------

ReferenceableClass::ProxyHolder::~ProxyHolder() {
    if (ProxyObject* cell = m_cell.load(std::memory_order_acquire)) {
        cell->invalidate(FriendOf<ProxyHolder>(), nullptr);
        cell->release();
    }
}

void ReferenceableClass::ProxyHolder::invalidate(ReferenceableClass* newAddress) noexcept {
    if (ProxyObject* cell = m_cell.exchange(nullptr, std::memory_order_acq_rel)) {
        cell->invalidate(FriendOf<ProxyHolder>(), newAddress);
        cell->release();
    }
}

ProxyObject* ReferenceableClass::ProxyHolder::acquireCell(ReferenceableClass* owner) {
    ProxyObject* cell = m_cell.load(std::memory_order_acquire);
    if (cell == nullptr) {
        // The new cell starts with one reference: the holder's.
        auto* fresh = new ProxyObject(FriendOf<ProxyHolder>(), owner);
        if (m_cell.compare_exchange_strong(cell, fresh, std::memory_order_acq_rel,
                                           std::memory_order_acquire)) {
            cell = fresh;
        } else {
            fresh->release(); // another link made the cell first; `cell` now holds it
        }
    }
    cell->addRef();
    return cell;
}

// --- ProxyLink ---------------------------------------------------------------------------

ProxyLink::ProxyLink(ReferenceableClass* object)
    : m_cell(object != nullptr ? object->proxyHolder().acquireCell(object) : nullptr) {}

ProxyLink::ProxyLink(const ProxyLink& other) noexcept
    : m_cell(other.m_cell) {
    if (m_cell != nullptr) {
        m_cell->addRef();
    }
}

ProxyLink& ProxyLink::operator=(const ProxyLink& other) noexcept {
    if (other.m_cell != nullptr) {
        other.m_cell->addRef();
    }
    ProxyObject* old = m_cell;
    m_cell = other.m_cell;
    if (old != nullptr) {
        old->release();
    }
    return *this;
}

ProxyLink& ProxyLink::operator=(ProxyLink&& other) noexcept {
    if (this != &other) {
        reset();
        m_cell = other.m_cell;
        other.m_cell = nullptr;
    }
    return *this;
}

void ProxyLink::reset() noexcept {
    if (m_cell != nullptr) {
        ProxyObject* cell = m_cell;
        m_cell = nullptr;
        cell->release();
    }
}
