// The raising halves of the validity checks, which are inline in the header; the identities
// name the checks.
#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/foundation/InvalidObjectExceptionProxy.h>
#include <interfaceapi/host/String.h>
#include <interfaceapi/proxies/InterfaceAPIManagedWeakPointer.h>

using namespace host::literals;

namespace {
constexpr host::String kUnit =
    u"source\\foundation\\interfaceapi\\source\\InterfaceAPIManagedWeakPointer"_hs;
} // namespace

namespace Tavenor::Oskera::Proxy::DB::detail {

void raiseInvalidManagedInstance() {
    throw InvalidObjectExceptionProxy(
        FunctionIdProxy(kUnit, __LINE__, u"validateManagedInstance"_hs),
        u"The managed object is not valid."_hs);
}

// A weak reference whose table has been destroyed (deleted from its document, or its
// creation undone).
void raiseInvalidNativeInstance() {
    throw InvalidObjectExceptionProxy(
        FunctionIdProxy(kUnit, __LINE__, u"validateNativeInstance"_hs),
        u"The referenced object is not valid, possibly because it has been deleted from the "
        u"database, or its creation was undone."_hs);
}

} // namespace Tavenor::Oskera::Proxy::DB::detail
