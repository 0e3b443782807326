// exportmap show: load the tables through the proxies, then print what they hold, read back
// through the proxies in table order.
#include "Commands.h"
#include "ExitStatus.h"
#include "JsonOutput.h"
#include "MappingSource.h"
#include "Output.h"
#include "ProxyTables.h"

#include <exportmap/MappingWriter.h>

namespace exportmap {

int runShow(const ShowRequest& request, const std::function<void()>& housekeeping) {
    MappingFile shown;
    {
        ProgressLine progress;
        std::optional<MappingSource> source = readSource(request.file, progress);
        if (!source) {
            return kNotFoundOrInvalid;
        }
        const std::size_t total = source->mappings.size();
        const ProxyTables tables;
        tables.load(source->mappings, [&](std::size_t done) {
            progress.mappings("loading the tables", done, total);
        });
        // The file's own values are not needed once the tables hold them: a large file is
        // then held twice at most (the tables, and what is read back), never three times.
        source.reset();
        shown = tables.read(housekeeping, [&](std::size_t done) {
            progress.mappings("reading the tables back", done, total);
        });
    }
    StandardOutput& out = standardOutput();
    switch (request.format) {
    case OutputFormat::Table:
        printColumns(out, shown);
        break;
    case OutputFormat::Json:
        writeJson(out, shown);
        break;
    case OutputFormat::Map:
        writeMappings(shown, [&](std::string_view line) { out.write(line); });
        break;
    }
    return kSuccess;
}

} // namespace exportmap
