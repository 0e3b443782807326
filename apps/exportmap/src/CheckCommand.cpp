// exportmap check: every malformed line, with file, line and column; a well-formed file is
// also loaded, to show that the tables take every mapping.
#include "Commands.h"
#include "ExitStatus.h"
#include "MappingSource.h"
#include "ProxyTables.h"

#include <fmt/core.h>

namespace exportmap {

int runCheck(const CheckRequest& request) {
    const std::optional<MappingSource> source = readSource(request.file);
    if (!source) {
        return kNotFoundOrInvalid;
    }
    const ProxyTables tables;
    tables.load(source->mappings);
    const std::int32_t fonts = tables.table<FontFamily>().count();
    const std::int32_t linetypes = tables.table<LinetypeFamily>().count();
    const std::int32_t lineweights = tables.table<LineweightFamily>().count();
    const std::int32_t patterns = tables.table<PatternFamily>().count();
    const std::int32_t layers = tables.table<LayerFamily>().count();
    fmt::print("{}: well-formed; the tables hold {} mappings (font {}, linetype {}, lineweight "
               "{}, pattern {}, layer {})\n",
               source->name, fonts + linetypes + lineweights + patterns + layers, fonts, linetypes,
               lineweights, patterns, layers);
    return kSuccess;
}

} // namespace exportmap
