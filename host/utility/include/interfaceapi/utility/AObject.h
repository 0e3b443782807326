// AObject and ARuntimeClass: the polymorphic object base with a chain of runtime classes.
#pragma once

// Describes one class of the AObject hierarchy: its persistent name and its base class.
// Runtime classes are compared by address, so each class has exactly one, defined in the
// source of the library that owns the class.
class ARuntimeClass {
public:
    constexpr ARuntimeClass(const char* persistentName, const ARuntimeClass* base) noexcept
        : m_name(persistentName)
        , m_base(base) {}
    ARuntimeClass(const ARuntimeClass&) = delete;
    ARuntimeClass& operator=(const ARuntimeClass&) = delete;

    // The runtime class of the direct base, or null at a root.
    constexpr const ARuntimeClass* getBaseClass() const noexcept { return m_base; }
    // The class name, narrow characters.
    constexpr const char* getClassPersistentName() const noexcept { return m_name; }
    // True when this is `other` or one of this class's bases is.
    bool isDerivedFrom(const ARuntimeClass* other) const noexcept;

private:
    const char* m_name;
    const ARuntimeClass* m_base;
};

// Root of the classes that carry a runtime class. The AObject runtime class is the root of
// every chain: its base is null.
//
// A derived class declares the two members and defines them in its own source file:
//
//     class ExportFontKey : public AObject {
//     public:
//         static const ARuntimeClass* s_GetARunTimeClass() noexcept;
//         const ARuntimeClass* getRuntimeClass() const override;
//     };
//
//     const ARuntimeClass* ExportFontKey::s_GetARunTimeClass() noexcept {
//         static const ARuntimeClass runtimeClass{"ExportFontKey", AObject::s_GetARunTimeClass()};
//         return &runtimeClass;
//     }
//     const ARuntimeClass* ExportFontKey::getRuntimeClass() const { return s_GetARunTimeClass(); }
//
// ARuntimeClassOf<Derived, Base> below supplies the getRuntimeClass override, leaving only
// s_GetARunTimeClass to write. Keep the definition out of line: an inline one could give
// each shared library its own copy, and runtime classes are compared by address.
class AObject {
public:
    virtual ~AObject();

    // The runtime class of the object's most derived class (null if that class has none).
    virtual const ARuntimeClass* getRuntimeClass() const;
    static const ARuntimeClass* s_GetARunTimeClass() noexcept;

    // True when the object's runtime class is `runtimeClass` or derives from it.
    bool isKindOf(const ARuntimeClass* runtimeClass) const;

protected:
    AObject() noexcept = default;
    AObject(const AObject&) noexcept = default;
    AObject& operator=(const AObject&) noexcept = default;
};

// Inserts the getRuntimeClass override between Base and Derived:
//
//     class ExportFontKey : public ARuntimeClassOf<ExportFontKey, AObject> {
//     public:
//         static const ARuntimeClass* s_GetARunTimeClass() noexcept;  // defined as above
//     };
//
// Base's constructors are inherited.
template <class Derived, class Base>
class ARuntimeClassOf : public Base {
public:
    using Base::Base;
    const ARuntimeClass* getRuntimeClass() const override { return Derived::s_GetARunTimeClass(); }
};
