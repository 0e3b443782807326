// Heap bytes of one live key or info proxy beyond the native object it owns, counted by a
// replaced global operator new: the bytes that making the proxy allocates, less the bytes
// that making its native object alone allocates. A proxy's block is counted in the size class
// the runtime's object caches serve it from.
//
//   proxy_footprint              prints the bytes of each class
//   proxy_footprint --limit N    also exits 1 when a class needs more than N bytes
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/interface/Interface.h>

#include "CountingAllocator.h"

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

namespace families = Tavenor::Oskera::Proxy::DB::families;

struct Row {
    std::string name;
    long long bytes;
};

// The proxy's row: its name as the family table spells it, and its bytes.
template <class Proxy>
Row rowOf() {
    using Native = typename families::Class<Proxy>::Native;
    const std::u16string_view name = families::Class<Proxy>::kName;
    return {std::string(name.begin(), name.end()), // class names are ASCII
            bytesOf([] { return host::gcnew<Proxy>(); }) - bytesOf([] { return new Native(); })};
}

// A row for the key and the info of every family, in table order.
template <class... Families>
struct FamilyRows {
    static std::vector<Row> rows() {
        std::vector<Row> rows;
        ((rows.push_back(rowOf<typename Families::Key>()),
          rows.push_back(rowOf<typename Families::Info>())),
         ...);
        return rows;
    }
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
    const std::vector<Row> rows = families::AllFamilies<FamilyRows>::rows();
    int over = 0;
    std::printf("%-28s %s\n", "proxy", "heap bytes beyond its native object");
    for (const Row& row : rows) {
        std::printf("%-28s %lld\n", row.name.c_str(), row.bytes);
        over += limit >= 0 && row.bytes > limit ? 1 : 0;
    }
    if (over != 0) {
        std::fprintf(stderr, "%d proxy classes need more than %lld bytes\n", over, limit);
        return 1;
    }
    return 0;
}
