// The tool's commands, each given what the command line said.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace exportmap {

enum class OutputFormat { Table, Json, Map };

struct ShowRequest {
    std::optional<std::string> file; // none: the bundled example; "-": standard input
    OutputFormat format = OutputFormat::Table;
};

struct LookupRequest {
    std::string file;
    std::string family;
    std::vector<std::string> key;
    OutputFormat format = OutputFormat::Table; // Table or Json
};

struct CheckRequest {
    std::string file;
    OutputFormat format = OutputFormat::Table; // Table (lines of text) or Json
    bool strict = false;                       // warnings fail the check too
};

// Each returns the exit status; results go to stdout (through standardOutput()), faults to
// stderr. `housekeeping` waits for the finaliser and empties the hospice; show runs it while
// it walks large tables.
int runShow(const ShowRequest& request, const std::function<void()>& housekeeping);
int runLookup(const LookupRequest& request);
int runCheck(const CheckRequest& request);

} // namespace exportmap
