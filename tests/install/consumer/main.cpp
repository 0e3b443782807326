// Uses the installed headers and libraries through the caller's surface only: the README's
// example, checked, written with the idioms a C++ caller expects (tables as input ranges,
// structured bindings, every error a std::exception).
#include <algorithm>
#include <cstdio>
#include <exception>
#include <iterator>
#include <ranges>
#include <string>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/db/OskeraApplication.h>

using namespace Tavenor::Oskera::Proxy::DB;

static_assert(std::ranges::input_range<ExportFontTableProxy>);
static_assert(std::ranges::input_range<host::IList<ExportFontKeyProxy>>);

int main() {
    OskeraApplication application; // its hospice takes what the finaliser releases

    ExportFontTableProxy table = host::gcnew<ExportFontTableProxy>();
    ExportFontKeyProxy key = host::gcnew<ExportFontKeyProxy>(host::String(u"Arial"));
    ExportFontInfoProxy info = host::gcnew<ExportFontInfoProxy>(host::String(u"Helvetica"));
    table.Add(key, info); // the table stores copies
    key.Dispose();        // released now; `info` is left to the collector

    std::string walked;
    for (auto [original, destination] : table) { // new proxies over copies, in key order
        walked += original.OriginalFontName().ToUtf8() + " -> " +
                  destination.DestinationFontName().ToUtf8();
    }
    const bool found = std::ranges::find_if(table, [](const auto& pair) {
                           return pair.Key().OriginalFontName() == u"Arial";
                       }) != std::ranges::end(table);

    std::string refusal;
    try {
        table.Add(nullptr, info);
    } catch (const std::exception& e) {
        refusal = e.what();
    }
    std::string second;
    try {
        const OskeraApplication another;
    } catch (const std::exception& e) {
        second = e.what();
    }
    const bool refused = found &&
                         refusal == "Value cannot be null. Parameter name: exportFontKey" &&
                         second == "An OskeraApplication exists already.";
    table.Dispose();
    info = nullptr;
    host::GC::WaitForPendingFinalizers();
    application.getDiscardedObjectsHospice().emptyHospice();

    std::printf("%s\nnull refused: %s\n", walked.c_str(), refused ? "yes" : "no");
    return refused ? 0 : 1;
}
