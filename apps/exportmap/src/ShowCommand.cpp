// exportmap show and lookup: not available until the table proxies are in.
#include "Commands.h"
#include "ExitStatus.h"

#include <fmt/core.h>

namespace exportmap {

int runShow(const ShowRequest&) {
    fmt::print(stderr, "exportmap: show is not available yet\n");
    return kInternalFault;
}

int runLookup(const LookupRequest&) {
    fmt::print(stderr, "exportmap: lookup is not available yet\n");
    return kInternalFault;
}

} // namespace exportmap
