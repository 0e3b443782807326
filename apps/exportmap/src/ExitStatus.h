// The tool's exit statuses (the README's table).
#pragma once

namespace exportmap {

enum ExitStatus : int {
    kSuccess = 0,
    kNotFoundOrInvalid = 1, // no mapping for the key, or a malformed file (or, with
                            // check --strict, one with warnings)
    kUsage = 2,             // the command line is wrong: command, option, family or key values
    kInternalFault = 3,     // the tool itself failed: output that could not be written, an
                            // unexpected error, or counts that do not balance
    kOutputClosed = 4,      // the reader of stdout went away before the end (a closed pipe)
};

} // namespace exportmap
