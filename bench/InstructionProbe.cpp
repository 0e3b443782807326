// Runs one side of one pair of bench/Pairs.h a given number of times, for counting its
// instructions under callgrind (bench/instructions.py). Two runs, of n and of 2n calls,
// differ by exactly n calls: start-up, the fixture and exit cancel out.
//
//   proxy_instruction_probe --list                       the pairs, one per line: name sides...
//                                                         (<name>/<size> for sized pairs)
//   proxy_instruction_probe <pair> <native|proxy|copy|nativeCopy> <calls>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "Pairs.h"

namespace {

template <class Pair, void (*Call)(typename Pair::Fixture&)>
void repeat(std::int32_t size, long calls) {
    auto loop = [calls](typename Pair::Fixture& fixture) {
        for (long i = 0; i < calls; ++i) {
            Call(fixture);
        }
    };
    if constexpr (bench::Sized<Pair>) {
        typename Pair::Fixture fixture(size);
        loop(fixture);
    } else {
        (void)size;
        typename Pair::Fixture fixture;
        loop(fixture);
    }
}

template <class Pair>
bool runSide(std::string_view side, std::int32_t size, long calls) {
    if (side == "native") {
        repeat<Pair, &Pair::native>(size, calls);
    } else if (side == "proxy") {
        repeat<Pair, &Pair::proxy>(size, calls);
    } else if (side == "copy") {
        if constexpr (bench::HasCopy<Pair>) {
            repeat<Pair, &Pair::copy>(size, calls);
        } else {
            return false;
        }
    } else if (side == "nativeCopy") {
        if constexpr (bench::HasNativeCopy<Pair>) {
            repeat<Pair, &Pair::nativeCopy>(size, calls);
        } else {
            return false;
        }
    } else {
        return false;
    }
    return true;
}

template <class Pair>
void listPair() {
    const char* copy = bench::HasCopy<Pair> ? " copy" : "";
    const char* nativeCopy = bench::HasNativeCopy<Pair> ? " nativeCopy" : "";
    if constexpr (bench::Sized<Pair>) {
        for (const std::int32_t size : Pair::sizes) {
            std::printf("%s/%d native proxy%s%s\n", Pair::name, size, copy, nativeCopy);
        }
    } else {
        std::printf("%s native proxy%s%s\n", Pair::name, copy, nativeCopy);
    }
}

template <class... Pairs>
void list(bench::PairList<Pairs...>) {
    (listPair<Pairs>(), ...);
}

// `pair` is a pair's name, or <name>/<size> for a pair measured at several sizes.
template <class Pair>
bool runPair(std::string_view pair, std::string_view side, long calls) {
    if constexpr (bench::Sized<Pair>) {
        const std::string_view name = pair.substr(0, pair.find('/'));
        if (name != Pair::name || name.size() == pair.size()) {
            return false;
        }
        const long size =
            std::strtol(std::string(pair.substr(name.size() + 1)).c_str(), nullptr, 10);
        return size > 0 && runSide<Pair>(side, static_cast<std::int32_t>(size), calls);
    } else {
        return pair == Pair::name && runSide<Pair>(side, 0, calls);
    }
}

template <class... Pairs>
bool run(bench::PairList<Pairs...>, std::string_view pair, std::string_view side, long calls) {
    return (runPair<Pairs>(pair, side, calls) || ...);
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
