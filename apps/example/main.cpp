// A short walk through the proxies, the native tables and the host runtime.
#include <cstdio>
#include <db/OskeraApplication.h>
#include <interface/Interface.h>
#include <interfaceapi/InterfaceAPI.h>
#include <string>

using namespace Tavenor::Oskera::Proxy::DB;

namespace {

// Takes font mappings from proxies into a native table and back out through an iterator, then
// shows copying, error reporting and finalisation on key proxies. Everything is printed with
// printf, so host strings are first turned into UTF-8. The counters and the hospice are read last,
// once the remaining key proxies are dropped and the finalizers have been waited for.
std::string text(const host::String& s) {
    return s.ToUtf8();
}

// The casts match %lld whatever integer type the counters have; a format that disagrees with its
// argument is undefined behaviour.
void printCounters(const char* when) {
    std::printf("  [%s] host objects created %lld, disposed %lld, finalised %lld, pending %lld\n",
                when, static_cast<long long>(host::GC::ObjectsCreated()),
                static_cast<long long>(host::GC::ObjectsDisposed()),
                static_cast<long long>(host::GC::ObjectsFinalized()),
                static_cast<long long>(host::GC::ObjectsPending()));
}

} // namespace

int main() {
    // Declared first, so it is destroyed last, after the table, the iterator and the proxies
    // below.
    OskeraApplication application;

    std::puts("Font mappings, made through proxies and stored in a native table:");
    ExportFontTable table;
    // Each row holds an original name, then its destination name.
    const char16_t* const mappings[][2] = {
        {u"Times", u"Times New Roman"}, {u"Arial", u"Helvetica"}, {u"Courier", u"Courier New"}};
    for (const auto& mapping : mappings) {
        ExportFontKeyProxy key = host::gcnew<ExportFontKeyProxy>(host::String(mapping[0]));
        ExportFontInfoProxy info = host::gcnew<ExportFontInfoProxy>(host::String(mapping[1]));
        // The table copies what it is given; the proxies keep their own objects.
        table.add(*key.getNativeObjectAsExportFontKey(), *info.getNativeObjectAsExportFontInfo());
        key.Dispose(); // released at once; `info` is left to the collector
    }

    ExportFontTableIterator it = table.getExportFontTableIterator();
    // moveNext comes before the first getKey, so a table without entries never enters the loop.
    while (it.moveNext()) {
        ExportFontKeyProxy key = host::gcnew<ExportFontKeyProxy>(it.getKey().relinquish(), true);
        ExportFontInfoProxy info =
            host::gcnew<ExportFontInfoProxy>(it.getValue().relinquish(), true);
        // The temporaries from text live until the whole printf call ends, which keeps the c_str
        // pointers valid.
        std::printf("  %s -> %s\n", text(key.OriginalFontName()).c_str(),
                    text(info.DestinationFontName()).c_str());
    }

    std::puts("A key copied by its proxy is independent of its source:");
    ExportFontKeyProxy source = host::gcnew<ExportFontKeyProxy>(host::String(u"Arial"));
    ExportFontKeyProxy copy = host::gcnew<ExportFontKeyProxy>(source);
    // Only the copy is renamed; if both proxies shared one object, the next line would print Arial
    // Narrow twice.
    copy.OriginalFontName(host::String(u"Arial Narrow"));
    std::printf("  source %s, copy %s\n", text(source.OriginalFontName()).c_str(),
                text(copy.OriginalFontName()).c_str());

    std::puts("Errors carry the identity of the operation that raised them:");
    try {
        source.OriginalFontName(host::String(nullptr));
    } catch (const ArgumentNullExceptionProxy& e) {
        std::printf("  %s: argument %s\n", text(e.FunctionId().Function()).c_str(),
                    text(e.ArgumentName()).c_str());
    }
    // A proxy without an object: the call below is made only for its exception, so its result is
    // cast away.
    ExportFontKeyProxy none = nullptr;
    try {
        (void)none.OriginalFontName();
    } catch (const ArgumentNullExceptionProxy& e) {
        std::printf("  %s line %d: argument %s\n", text(e.FunctionId().Function()).c_str(),
                    e.FunctionId().Line(), text(e.ArgumentName()).c_str());
    }

    std::puts("Proxies the caller drops are finalised on the collector's thread:");
    // Both references go before the wait, because an object still held here has not been dropped.
    source = nullptr;
    copy = nullptr;
    host::GC::WaitForPendingFinalizers();
    printCounters("after finalisation");
    std::printf("  records waiting in the hospice: %d\n",
                application.getDiscardedObjectsHospice().count());
    application.getDiscardedObjectsHospice().emptyHospice();
    std::printf("  records after emptying: %d\n", application.getDiscardedObjectsHospice().count());
    return 0;
}
