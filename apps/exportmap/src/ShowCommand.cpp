// exportmap show: load the tables through the proxies, then print what they hold, read back
// through the proxies in table order.
#include <memory>

#include <CLI/CLI.hpp>

#include <exportmap/MappingWriter.h>
#include <exportmap/tables/ProxyTables.h>

#include "CommandLine.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "JsonOutput.h"
#include "MappingSource.h"
#include "Output.h"

namespace exportmap {

namespace {

// show --format map, a mapping at a time.
class MappingFileStream {
public:
    explicit MappingFileStream(StandardOutput& out)
        : m_out(out) {
        m_out.write(mappingFileHeader());
    }
    void begin(Family family) {
        m_line.clear();
        appendSectionHeader(m_line, family);
        m_out.write(m_line);
    }
    template <class Mapping>
    void record(const Mapping& m) {
        m_line.clear();
        appendMappingLine(m_line, m);
        m_out.write(m_line);
    }
    void end(Family) {}

private:
    StandardOutput& m_out;
    std::string m_line;
};

} // namespace

int runShow(const ShowRequest& request, const std::function<void()>& housekeeping) {
    StandardOutput& out = standardOutput();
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
        // The file's own values are not needed once the tables hold them.
        source.reset();
        const TableProgress walked = [&](std::size_t done) {
            progress.mappings("reading the tables back", done, total);
        };
        if (request.format != OutputFormat::Table) {
            // JSON and the file format are written as the walk goes, a mapping at a time:
            // nothing but the tables is held, however large they are. The progress line goes
            // first: the output may be the same terminal.
            progress.clear();
            if (request.format == OutputFormat::Json) {
                JsonTablesWriter writer(out);
                tables.walk(housekeeping, {}, writer);
                writer.finish();
            } else {
                MappingFileStream writer(out);
                tables.walk(housekeeping, {}, writer);
            }
            return kSuccess;
        }
        // The columns are as wide as their widest cell: every row is read before one is
        // printed.
        shown = tables.read(housekeeping, walked);
    }
    printColumns(out, shown);
    return kSuccess;
}

CommandRun defineShow(CLI::App& tool, std::string_view name) {
    struct Options {
        std::string file;
        std::string format = "table";
    };
    const auto options = std::make_shared<Options>();
    CLI::App* command = tool.add_subcommand(
        std::string(name), describe("Load FILE (default: the bundled example) into the tables and "
                                    "print each table in table order"));
    command->footer(footer("Examples:\n"
                           "  exportmap show\n"
                           "  exportmap show --format map > mine.exportmap\n"
                           "  exportmap show --format json tables.exportmap | jq .font"));
    const CLI::Option* file = command->add_option(std::string(kFileArgument), options->file,
                                                  describe("Mapping file, or - for stdin"));
    command
        ->add_option("--format", options->format,
                     describe("table: aligned columns; json: the same as one JSON document, "
                              "written as it goes; map: the mapping file format, which loads "
                              "back into the same tables"))
        ->check(oneOf({"table", "json", "map"}))
        ->capture_default_str();
    return [options, file](const CommandContext& context) {
        ShowRequest request;
        if (*file) {
            request.file = options->file;
        }
        request.format = formatNamed(options->format);
        return runShow(request, context.housekeeping);
    };
}

} // namespace exportmap
