#include "ProgressLine.h"

#include <cstdio>
#include <fmt/core.h>
#include <unistd.h>

namespace exportmap {
namespace {

constexpr auto kQuietFor = std::chrono::seconds(1);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

std::string megabytes(std::uintmax_t bytes) {
    return fmt::format("{:.1f} MB", static_cast<double>(bytes) / 1e6);
}

} // namespace

ProgressLine::ProgressLine(std::string label)
    : m_label(std::move(label))
    , m_enabled(::isatty(STDERR_FILENO) == 1)
    , m_start(Clock::now()) {}

void ProgressLine::update(std::uintmax_t done, std::uintmax_t total) {
    if (!m_enabled) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (now - m_start < kQuietFor || (m_shown && now - m_lastShown < kRedrawEvery)) {
        return;
    }
    m_lastShown = now;
    m_shown = true;
    // \r and "erase to the end of the line": each update replaces the one before.
    if (total == 0) {
        fmt::print(stderr, "\rexportmap: {}: {} read\x1b[K", m_label, megabytes(done));
    } else {
        fmt::print(stderr, "\rexportmap: {}: {} of {} ({}%)\x1b[K", m_label, megabytes(done),
                   megabytes(total), done * 100 / total);
    }
    std::fflush(stderr);
}

void ProgressLine::clear() {
    if (m_shown) {
        fmt::print(stderr, "\r\x1b[K");
        std::fflush(stderr);
        m_shown = false;
    }
}

} // namespace exportmap
