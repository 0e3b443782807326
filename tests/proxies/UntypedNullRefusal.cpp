// Must not compile: a key proxy made from a bare nullptr, which fits two of its constructors.
#include <interfaceapi/InterfaceAPI.h>

using namespace Tavenor::Oskera::Proxy::DB;

// The typed nulls the refusal's message offers compile (and throw when run).
void typedNulls() {
    static_cast<void>(host::gcnew<ExportFontKeyProxy>(host::String(nullptr)));
    static_cast<void>(host::gcnew<ExportFontKeyProxy>(ExportFontKeyProxy(nullptr)));
}

void untypedNull() {
    static_cast<void>(host::gcnew<ExportFontKeyProxy>(nullptr));
}
