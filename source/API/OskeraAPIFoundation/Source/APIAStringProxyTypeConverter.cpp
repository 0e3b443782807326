// The string converter and the exported AString constructor from a host string.
#include "API/OskeraAPIFoundation/Source/APIAStringProxyTypeConverter.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include <interfaceapi/foundation/ArgumentNullExceptionProxy.h>
#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/foundation/ManagedProxyToNativeOption.h>

using namespace host::literals;

// Exported: the product's other libraries build native strings from host strings with it.
// The string starts empty (no storage); a null host string leaves it so. Otherwise the units
// up to the first U+0000 are copied unchanged: no normalisation, no validation (unpaired
// surrogates stay). If copying fails nothing was allocated, and the failure passes on.
[[gnu::visibility("default")]] AString::AString(const host::String& s) {
    if (s.IsNull()) {
        return;
    }
    const std::u16string_view units = s.View();
    assign(units.data(), std::min(units.find(u'\0'), units.size()));
}

host::String APIAStringProxyTypeConverter::NativeToManaged(const AString& native) {
    // c_str is never null, so the result is never null; String copies up to the first NUL.
    return host::String(static_cast<const char16_t*>(native));
}
