// Heap bytes of one live key or info proxy beyond the native object it owns, counted by a
// replaced global operator new: the bytes that making the proxy allocates, less the bytes
// that making its native object alone allocates. A proxy's block is counted in the size class
// the runtime's object caches serve it from.
//
//   proxy_footprint              prints the bytes of each class
//   proxy_footprint --limit N    also exits 1 when a class needs more than N bytes
#include "CountingAllocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/interface/Interface.h>
#include <type_traits>

namespace {

using namespace Tavenor::Oskera::Proxy::DB;

// Bytes that make() allocates and keeps (the result is still alive when counting stops).
template <class Make>
long long bytesOf(Make make) {
    // Objects come from the runtime's caches of free blocks once a thread has freed some;
    // emptied, the caches take the proxy's block from the heap, where it is counted.
    host::detail::trimObjectMemory();
    const long long before = bench::allocatedBytes();
    auto made = make();
    const long long bytes = bench::allocatedBytes() - before;
    if constexpr (std::is_pointer_v<decltype(made)>) {
        delete made;
    } else {
        made.Dispose();
    }
    return bytes;
}

template <class Proxy, class Native>
long long proxyBytes() {
    return bytesOf([] { return host::gcnew<Proxy>(); }) - bytesOf([] { return new Native(); });
}

struct Row {
    const char* name;
    long long bytes;
};

} // namespace

int main(int argc, char** argv) {
    long long limit = -1;
    if (argc == 3 && std::strcmp(argv[1], "--limit") == 0) {
        limit = std::atoll(argv[2]);
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--limit BYTES]\n", argv[0]);
        return 2;
    }
    const Row rows[] = {
        {"ExportFontKeyProxy", proxyBytes<ExportFontKeyProxy, ExportFontKey>()},
        {"ExportFontInfoProxy", proxyBytes<ExportFontInfoProxy, ExportFontInfo>()},
        {"ExportLinetypeKeyProxy", proxyBytes<ExportLinetypeKeyProxy, ExportLinetypeKey>()},
        {"ExportLinetypeInfoProxy", proxyBytes<ExportLinetypeInfoProxy, ExportLinetypeInfo>()},
        {"ExportLineweightKeyProxy", proxyBytes<ExportLineweightKeyProxy, ExportLineweightKey>()},
        {"ExportLineweightInfoProxy",
         proxyBytes<ExportLineweightInfoProxy, ExportLineweightInfo>()},
        {"ExportPatternKeyProxy", proxyBytes<ExportPatternKeyProxy, ExportPatternKey>()},
        {"ExportPatternInfoProxy", proxyBytes<ExportPatternInfoProxy, ExportPatternInfo>()},
    };
    int over = 0;
    std::printf("%-28s %s\n", "proxy", "heap bytes beyond its native object");
    for (const Row& row : rows) {
        std::printf("%-28s %lld\n", row.name, row.bytes);
        over += limit >= 0 && row.bytes > limit ? 1 : 0;
    }
    if (over != 0) {
        std::fprintf(stderr, "%d proxy classes need more than %lld bytes\n", over, limit);
        return 1;
    }
    return 0;
}
