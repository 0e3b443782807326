// Weak references to native objects: ReferenceableClass, its shared cell, and ProxyLink.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class ProxyObject;

// Pass key: only T can make one, so a function taking FriendOf<T> can be called by T alone.
template <class T>
class FriendOf {
    friend T;
    FriendOf() noexcept {}
};

// Base of objects that can be referenced weakly through ProxyLink. The object keeps a
// holder that owns a shared cell with the object's address; links read the address through
// the cell, and the holder clears it when the object is destroyed.
//
// Copying or assigning an object never carries its links along: a copy starts with a fresh
// holder, and assignment keeps each side's own links.
//
// Threads: a link may be read or released on one thread while its object is destroyed on
// another. Making links over an object and calling invalidate on it belong with the object's
// own use: they must not overlap its destruction or each other's invalidate.
class ReferenceableClass {
public:
    // Owns this object's reference to its cell. The cell is created when the first link is
    // made, so objects nobody links to cost no allocation.
    class ProxyHolder {
    public:
        ProxyHolder() noexcept = default;
        ProxyHolder(const ProxyHolder&) = delete;
        ProxyHolder& operator=(const ProxyHolder&) = delete;
        // Stores null into the cell (links go stale) and releases it.
        ~ProxyHolder();

        // Points every link made so far at `newAddress` (null makes them stale) and detaches
        // them from this holder: links made afterwards refer to `owner` again.
        void invalidate(ReferenceableClass* newAddress) noexcept;

        // The cell holding `owner`'s address, with a reference added for the caller; made on
        // first use. Throws std::bad_alloc when the cell cannot be allocated.
        ProxyObject* acquireCell(ReferenceableClass* owner);

    private:
        std::atomic<ProxyObject*> m_cell{nullptr};
    };

    // This object's own ReferenceableClass part, modifiable: what a link is built over.
    ReferenceableClass* asReferenceableClass() const noexcept {
        return const_cast<ReferenceableClass*>(this);
    }
    ProxyHolder& proxyHolder() noexcept { return m_holder; }

protected:
    ReferenceableClass() noexcept = default;
    ReferenceableClass(const ReferenceableClass&) noexcept {}
    ReferenceableClass& operator=(const ReferenceableClass&) noexcept { return *this; }
    ~ReferenceableClass() = default;

private:
    ProxyHolder m_holder;
};

// The cell shared by an object's holder and its links: the object's current address and a
// count of the holder and links referring to the cell. Only the holder changes the address.
class ProxyObject {
public:
    ProxyObject(FriendOf<ReferenceableClass::ProxyHolder>, ReferenceableClass* address) noexcept
        : m_address(address) {}
    ProxyObject(const ProxyObject&) = delete;
    ProxyObject& operator=(const ProxyObject&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    ReferenceableClass* address() const noexcept {
        return m_address.load(std::memory_order_acquire);
    }
    void invalidate(FriendOf<ReferenceableClass::ProxyHolder>,
                    ReferenceableClass* newAddress) noexcept {
        m_address.store(newAddress, std::memory_order_release);
    }

    void addRef() noexcept { m_refs.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one frees the cell.
    void release() noexcept;

private:
    ~ProxyObject() = default;

    std::atomic<ReferenceableClass*> m_address;
    std::atomic<int32_t> m_refs{1};
};

// A weak reference: yields its object until the object is destroyed, null afterwards.
// Ending a link (destroying or resetting it) leaves the object alone. Links may be copied;
// each copy is an independent reference to the same cell. A link may be released on one
// thread while its object is destroyed on another.
class ProxyLink {
public:
    ProxyLink() noexcept = default;
    // Links to `object`; null gives a link that always yields null.
    // Throws std::bad_alloc when the object's cell cannot be made.
    explicit ProxyLink(ReferenceableClass* object);
    ProxyLink(const ProxyLink& other) noexcept;
    ProxyLink(ProxyLink&& other) noexcept
        : m_cell(other.m_cell) {
        other.m_cell = nullptr;
    }
    ProxyLink& operator=(const ProxyLink& other) noexcept;
    ProxyLink& operator=(ProxyLink&& other) noexcept;
    ~ProxyLink() { reset(); }

    // The linked object, or null once it has been destroyed (and always for a null link).
    ReferenceableClass* ptr() const noexcept {
        return m_cell != nullptr ? m_cell->address() : nullptr;
    }
    // Ends the link; afterwards it yields null.
    void reset() noexcept;

private:
    ProxyObject* m_cell = nullptr;
};
