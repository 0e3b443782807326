// exportmap show: load the tables through the proxies, then print what they hold, read back
// through the proxies in table order.
#include "Commands.h"
#include "ExitStatus.h"
#include "MappingSource.h"
#include "Output.h"
#include "ProxyTables.h"

#include <exportmap/MappingWriter.h>
#include <fmt/core.h>

namespace exportmap {

int runShow(const ShowRequest& request, const std::function<void()>& housekeeping) {
    const std::optional<MappingSource> source = readSource(request.file);
    if (!source) {
        return kNotFoundOrInvalid;
    }
    MappingFile shown;
    {
        const ProxyTables tables;
        tables.load(source->mappings);
        shown = tables.read(housekeeping);
    }
    switch (request.format) {
    case OutputFormat::Table:
        printColumns(stdout, shown);
        break;
    case OutputFormat::Json:
        fmt::print("{}", toJson(shown));
        break;
    case OutputFormat::Map:
        fmt::print("{}", writeMappings(shown));
        break;
    }
    return kSuccess;
}

} // namespace exportmap
