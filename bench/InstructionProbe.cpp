// Runs one side of one pair of bench/Pairs.h a given number of times, for counting its
// instructions under callgrind (bench/instructions.py). Two runs, of n and of 2n calls,
// differ by exactly n calls: start-up, the fixture and exit cancel out.
//
//   proxy_instruction_probe --list                       the pairs, one per line: name sides...
//   proxy_instruction_probe <pair> <native|proxy|copy|nativeCopy> <calls>
#include "Pairs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

template <class Pair, void (*Call)(typename Pair::Fixture&)>
void repeat(long calls) {
    typename Pair::Fixture fixture;
    for (long i = 0; i < calls; ++i) {
        Call(fixture);
    }
}

template <class Pair>
bool runSide(std::string_view side, long calls) {
    if (side == "native") {
        repeat<Pair, &Pair::native>(calls);
    } else if (side == "proxy") {
        repeat<Pair, &Pair::proxy>(calls);
    } else if (side == "copy") {
        if constexpr (bench::HasCopy<Pair>) {
            repeat<Pair, &Pair::copy>(calls);
        } else {
            return false;
        }
    } else if (side == "nativeCopy") {
        if constexpr (bench::HasNativeCopy<Pair>) {
            repeat<Pair, &Pair::nativeCopy>(calls);
        } else {
            return false;
        }
    } else {
        return false;
    }
    return true;
}

template <class... Pairs>
void list(bench::PairList<Pairs...>) {
    ((std::printf("%s native proxy%s%s\n", Pairs::name, bench::HasCopy<Pairs> ? " copy" : "",
                  bench::HasNativeCopy<Pairs> ? " nativeCopy" : "")),
     ...);
}

template <class... Pairs>
bool run(bench::PairList<Pairs...>, std::string_view pair, std::string_view side, long calls) {
    return ((pair == Pairs::name && runSide<Pairs>(side, calls)) || ...);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        list(bench::AllPairs{});
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s --list | <pair> <native|proxy|copy> <calls>\n", argv[0]);
        return 2;
    }
    const long calls = std::strtol(argv[3], nullptr, 10);
    if (calls < 0 || !run(bench::AllPairs{}, argv[1], argv[2], calls)) {
        std::fprintf(stderr, "unknown pair or side: %s %s\n", argv[1], argv[2]);
        return 2;
    }
    return 0;
}
