// The process's resident memory, read from /proc/self/statm.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <fstream>

namespace reliability {

// Resident set size in KiB (0 when it cannot be read).
inline std::int64_t residentKiB() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t pages = 0;
    std::int64_t resident = 0;
    if (!(statm >> pages >> resident)) {
        return 0;
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace reliability
