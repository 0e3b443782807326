// A native, polymorphic holder of one strong host handle.
#pragma once

#include <utility>

// Keeps a host object reachable from native code: while a box exists, its handle holds a
// reference, so the collector leaves the object alone. Constructing a box from a handle
// and copying a box each take a new reference to the same object; destroying a box,
// also through a base pointer or as an element of an array, releases its reference.
// Moving hands the reference over and leaves the source box empty.
template <class H>
class APIUnmanagedBox {
public:
    explicit APIUnmanagedBox(const H& handle) noexcept
        : m_handle(handle) {}
    APIUnmanagedBox(const APIUnmanagedBox&) noexcept = default;
    APIUnmanagedBox(APIUnmanagedBox&&) noexcept = default;
    APIUnmanagedBox& operator=(const APIUnmanagedBox&) noexcept = default;
    APIUnmanagedBox& operator=(APIUnmanagedBox&&) noexcept = default;
    virtual ~APIUnmanagedBox() = default;

    const H& get() const noexcept { return m_handle; }

private:
    H m_handle;
};
