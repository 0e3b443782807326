// exportmap check: every malformed line, with file, line and column; a well-formed file is
// also loaded, to show that the tables take every mapping.
#include "Commands.h"
#include "ExitStatus.h"
#include "MappingSource.h"
#include "ProxyTables.h"

#include <fmt/core.h>
#include <string>

namespace exportmap {

int runCheck(const CheckRequest& request) {
    const std::optional<MappingSource> source = readSource(request.file);
    if (!source) {
        return kNotFoundOrInvalid;
    }
    const ProxyTables tables;
    tables.load(source->mappings);
    std::int32_t total = 0;
    std::string counts;
    for (const Family family : kFamilies) {
        const std::int32_t count = tables.count(family);
        total += count;
        counts += fmt::format("{}{} {}", counts.empty() ? "" : ", ", familyName(family), count);
    }
    fmt::print("{}: well-formed; the tables hold {} mappings ({})\n", source->name, total, counts);
    return kSuccess;
}

} // namespace exportmap
