// A progress line on stderr for inputs that take a while: shown only on a terminal, only once
// the work has lasted about a second, and erased when the work is done.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace exportmap {

// One line for a whole command, its work told step by step: the second counts from when the
// line was made.
class ProgressLine {
public:
    ProgressLine();
    ~ProgressLine() { clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // `what` has come to `done` bytes out of `total` (0: the total is not known).
    void bytes(std::string_view what, std::uintmax_t done, std::uintmax_t total);
    // `what` has come to `done` mappings out of `total`.
    void mappings(std::string_view what, std::uintmax_t done, std::uintmax_t total);
    // Erases the line if it was shown; before anything else is written to the terminal.
    void clear();

private:
    // Whether to draw now: on a terminal, after the first second, at most ten times a second.
    bool due();
    void draw(const std::string& text);

    using Clock = std::chrono::steady_clock;
    bool m_enabled;
    bool m_shown = false;
    Clock::time_point m_start;
    Clock::time_point m_lastShown;
};

} // namespace exportmap
