// Bases shared by the native export classes: instance tracking, class-level allocation and
// the copy() operation of the value classes.
#pragma once

#include <cstddef>

#include <interfaceapi/interface/detail/NativeClass.h>
#include <interfaceapi/utility/AObject.h>
#include <interfaceapi/utility/Owner.h>

namespace interface_detail {

// Counts one more object of the class. Constructing a native object is a native call, so
// this is where an armed failure meant for a constructor fires (before anything is counted).
void constructingNative(NativeClass nativeClass);
void destroyedNative(NativeClass nativeClass) noexcept;

// First base of every native class: keeps the class's live-instance counter exact. Because
// it is constructed first, a constructor that fails on the failure switch leaves nothing.
template <class T>
class Tracked {
protected:
    Tracked() { constructingNative(NativeClassOf<T>::value); }
    Tracked(const Tracked&)
        : Tracked() {}
    Tracked& operator=(const Tracked&) = delete;
    ~Tracked() { destroyedNative(NativeClassOf<T>::value); }
};

// Class-level allocation functions of keys, infos, modifiers and tables, with their
// placement forms (arrays construct elements in place through them).
class NativeAllocated {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* p) noexcept;
    static void* operator new(std::size_t, void* slot) noexcept { return slot; }
    static void operator delete(void*, void*) noexcept {}

protected:
    NativeAllocated() noexcept = default;
    NativeAllocated(const NativeAllocated&) noexcept = default;
    NativeAllocated& operator=(const NativeAllocated&) = delete;
    ~NativeAllocated() = default;
};

// Base of the copyable value classes (keys, infos, modifiers): counted, class-allocated,
// with copy(). Values are not assignable; they change only through their setters.
template <class Derived>
class NativeValue : private Tracked<Derived>, public NativeAllocated {
public:
    // A new, independent object equal to this one.
    Owner<Derived> copy() const;

protected:
    NativeValue() = default;
    NativeValue(const NativeValue&) = default;
    NativeValue& operator=(const NativeValue&) = delete;
    ~NativeValue() = default;
};

// Base of the keys and infos of the simple families: a value class with a runtime class of
// its own (Derived::s_GetARunTimeClass) directly under AObject's.
template <class Derived>
class ExportObject : public NativeValue<Derived>, public ARuntimeClassOf<Derived, AObject> {
protected:
    ExportObject() = default;
    ExportObject(const ExportObject&) = default;
    ExportObject& operator=(const ExportObject&) = delete;
    ~ExportObject() override = default;
};

// A simple-family key or info holding one value, read and written as a native call.
template <class Derived, class Value>
class ExportValue : public ExportObject<Derived> {
protected:
    ExportValue()
        : m_value() {}
    explicit ExportValue(const Value& initial)
        : m_value(initial) {}
    ExportValue(const ExportValue&) = default;
    ExportValue& operator=(const ExportValue&) = delete;
    ~ExportValue() override = default;

    Value value() const;
    void setValue(Value newValue);
    // The value without a native call, for comparisons.
    const Value& storedValue() const noexcept { return m_value; }

private:
    Value m_value;
};

} // namespace interface_detail
