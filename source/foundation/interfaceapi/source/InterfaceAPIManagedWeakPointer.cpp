// The validity checks that stand between every proxy operation and a native object.
#include "InterfaceAPIManagedWeakPointer.h"

#include <foundation/FunctionIdProxy.h>
#include <foundation/InvalidObjectExceptionProxy.h>
#include <host/String.h>

using namespace host::literals;

namespace {

constexpr host::String kUnit =
    u"source\\foundation\\interfaceapi\\source\\InterfaceAPIManagedWeakPointer"_hs;

} // namespace

void validateManagedInstance(const void* p) {
    if (p == nullptr) {
        throw InvalidObjectExceptionProxy(
            FunctionIdProxy(kUnit, __LINE__, u"validateManagedInstance"_hs),
            u"The managed object is not valid."_hs);
    }
}

void validateNativeInstance(const void* p) {
    if (p == nullptr) {
        throw InvalidObjectExceptionProxy(
            FunctionIdProxy(kUnit, __LINE__, u"validateNativeInstance"_hs),
            u"The referenced object is not valid, possibly because it has been deleted from the "
            u"database, or its creation was undone."_hs);
    }
}
