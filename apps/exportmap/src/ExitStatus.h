// The tool's exit statuses.
#pragma once

namespace exportmap {

enum ExitStatus : int {
    kSuccess = 0,
    kNotFoundOrInvalid = 1, // no mapping for the key, or a malformed file
    kUsage = 2,             // the command line is wrong
    kInternalFault =
        3, // the tool itself failed (an unexpected error, or counts that do not balance)
};

} // namespace exportmap
