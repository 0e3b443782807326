// Uses the installed headers and libraries through the caller's surface only: the README's
// example, checked.
#include <cstdio>
#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/db/OskeraApplication.h>
#include <string>

using namespace Tavenor::Oskera::Proxy::DB;

int main() {
    OskeraApplication application; // its hospice takes what the finaliser releases

    ExportFontTableProxy table = host::gcnew<ExportFontTableProxy>();
    ExportFontKeyProxy key = host::gcnew<ExportFontKeyProxy>(host::String(u"Arial"));
    ExportFontInfoProxy info = host::gcnew<ExportFontInfoProxy>(host::String(u"Helvetica"));
    table.Add(key, info); // the table stores copies
    key.Dispose();        // released now; `info` is left to the collector

    std::string walked;
    for (auto pair : table) { // new proxies over copies, in key order
        walked += pair.Key().OriginalFontName().ToUtf8() + " -> " +
                  pair.Value().DestinationFontName().ToUtf8();
    }
    bool refused = false;
    try {
        table.Add(nullptr, info);
    } catch (const ArgumentNullExceptionProxy& e) {
        refused = e.ArgumentName() == host::String(u"exportFontKey");
    }
    table.Dispose();
    info = nullptr;
    host::GC::WaitForPendingFinalizers();
    application.getDiscardedObjectsHospice().emptyHospice();

    std::printf("%s\nnull refused: %s\n", walked.c_str(), refused ? "yes" : "no");
    return refused ? 0 : 1;
}
