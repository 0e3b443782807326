// Uses the installed headers and libraries through the caller's surface only.
#include <cstdio>
#include <interfaceapi/InterfaceAPI.h>

using namespace Tavenor::Oskera::Proxy::DB;

int main() {
    ExportFontKeyProxy key = host::gcnew<ExportFontKeyProxy>(host::String(u"Arial"));
    ExportFontKeyProxy copy = host::gcnew<ExportFontKeyProxy>(key);
    copy.OriginalFontName(host::String(u"Arial Narrow"));
    std::printf("%s / %s\n", key.OriginalFontName().ToUtf8().c_str(),
                copy.OriginalFontName().ToUtf8().c_str());

    bool refused = false;
    try {
        key.OriginalFontName(host::String(nullptr));
    } catch (const ArgumentNullExceptionProxy& e) {
        refused = e.ArgumentName() == host::String(u"originalFontName");
    }
    key.Dispose();
    copy.Dispose();
    std::printf("null refused: %s\n", refused ? "yes" : "no");
    return refused && !key.IsValidObject() ? 0 : 1;
}
