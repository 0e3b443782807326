// The tool's commands, each given what the command line said.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace exportmap {

enum class OutputFormat { Table, Json, Map };

struct ShowRequest {
    std::optional<std::string> file; // none: the bundled example
    OutputFormat format = OutputFormat::Table;
};

struct LookupRequest {
    std::string file;
    std::string family;
    std::vector<std::string> key;
};

struct CheckRequest {
    std::string file;
};

// Each returns the exit status; results go to stdout, faults to stderr. `housekeeping` waits
// for the finaliser and empties the hospice; show runs it while it walks large tables.
int runShow(const ShowRequest& request, const std::function<void()>& housekeeping);
int runLookup(const LookupRequest& request);
int runCheck(const CheckRequest& request);

} // namespace exportmap
