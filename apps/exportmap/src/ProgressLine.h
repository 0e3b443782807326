// A progress line on stderr for inputs that take a while: shown only on a terminal, only once
// the work has lasted about a second, and erased when the work is done.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace exportmap {

class ProgressLine {
public:
    explicit ProgressLine(std::string label);
    ~ProgressLine() { clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // `done` bytes out of `total` (0: the total is not known).
    void update(std::uintmax_t done, std::uintmax_t total);
    // Erases the line if it was shown.
    void clear();

private:
    using Clock = std::chrono::steady_clock;
    std::string m_label;
    bool m_enabled;
    bool m_shown = false;
    Clock::time_point m_start;
    Clock::time_point m_lastShown;
};

} // namespace exportmap
