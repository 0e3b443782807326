// Definitions of the value-class templates; included by the sources that instantiate them.
#pragma once

#include <utility>

#include <interfaceapi/interface/detail/NativeObject.h>

#include "NativeCall.h"

namespace interface_detail {

template <class Derived>
Owner<Derived> NativeValue<Derived>::copy() const {
    const NativeCallScope call;
    return Owner<Derived>(new Derived(static_cast<const Derived&>(*this)));
}

template <class Derived, class Value>
Value ExportValue<Derived, Value>::value() const {
    const NativeCallScope call;
    return m_value;
}

template <class Derived, class Value>
void ExportValue<Derived, Value>::setValue(Value newValue) {
    const NativeCallScope call;
    m_value = std::move(newValue);
}

} // namespace interface_detail
