// Owner<T> and OwnerReturn<T>: one-pointer holders that own at most one heap object.
#pragma once

#include <concepts>
#include <utility>

template <class T>
class OwnerReturn;

// Owns at most one T made with `new`. Destroying a non-empty holder runs `delete`, which
// picks T's class-level operator delete when T has one and the global one otherwise.
template <class T>
class Owner {
public:
    Owner() noexcept = default;
    explicit Owner(T* p) noexcept
        : m_p(p) {}
    Owner(Owner&& other) noexcept
        : m_p(other.relinquish()) {}
    template <class U>
    requires std::convertible_to<U*, T*> Owner(Owner<U>&& other)
    noexcept
        : m_p(other.relinquish()) {}
    // Takes over the object that a library handed out.
    template <class U>
    requires std::convertible_to<U*, T*> Owner(OwnerReturn<U>&& returned)
    noexcept
        : m_p(returned.relinquish()) {}

    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    Owner& operator=(Owner&& other) noexcept {
        reset(other.relinquish());
        return *this;
    }
    ~Owner() { destroy(m_p); }

    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    T& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

    // Hands the object to the caller and leaves the holder empty.
    [[nodiscard]] T* relinquish() noexcept { return std::exchange(m_p, nullptr); }
    // Destroys the held object, if any, and holds `p` instead.
    void reset(T* p = nullptr) noexcept { destroy(std::exchange(m_p, p)); }

private:
    static void destroy(T* p) noexcept {
        static_assert(sizeof(T) > 0, "Owner<T> needs T complete where it is destroyed");
        delete p;
    }

    T* m_p = nullptr;
};

// The form in which a library returns a new object that it hands over to the caller.
// Move it into an Owner<T>; destroying a non-empty OwnerReturn destroys the object.
template <class T>
class OwnerReturn {
public:
    OwnerReturn() noexcept = default;
    explicit OwnerReturn(T* p) noexcept
        : m_p(p) {}
    template <class U>
    requires std::convertible_to<U*, T*> OwnerReturn(Owner<U>&& owner)
    noexcept
        : m_p(owner.relinquish()) {}
    OwnerReturn(OwnerReturn&& other) noexcept
        : m_p(other.relinquish()) {}
    template <class U>
    requires std::convertible_to<U*, T*> OwnerReturn(OwnerReturn<U>&& other)
    noexcept
        : m_p(other.relinquish()) {}

    OwnerReturn(const OwnerReturn&) = delete;
    OwnerReturn& operator=(const OwnerReturn&) = delete;
    OwnerReturn& operator=(OwnerReturn&& other) noexcept {
        T* old = std::exchange(m_p, other.relinquish());
        delete old;
        return *this;
    }
    ~OwnerReturn() {
        static_assert(sizeof(T) > 0, "OwnerReturn<T> needs T complete where it is destroyed");
        delete m_p;
    }

    T* get() const noexcept { return m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }
    [[nodiscard]] T* relinquish() noexcept { return std::exchange(m_p, nullptr); }

private:
    T* m_p = nullptr;
};

static_assert(sizeof(Owner<int>) == sizeof(void*) && sizeof(OwnerReturn<int>) == sizeof(void*));
