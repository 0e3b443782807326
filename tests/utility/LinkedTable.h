// A referenceable test object shaped like the document tables: an AObject that can be linked.
#pragma once

#include <interfaceapi/utility/AObject.h>
#include <interfaceapi/utility/ReferenceableClass.h>

class LinkedTable : public AObject, public ReferenceableClass {
public:
    explicit LinkedTable(int value = 0)
        : m_value(value) {}
    int value() const { return m_value; }

    // What a weak reference does: link the object's own ReferenceableClass part.
    ProxyLink link() const { return ProxyLink(asReferenceableClass()); }
    static LinkedTable* from(ReferenceableClass* part) { return static_cast<LinkedTable*>(part); }

private:
    int m_value;
};
