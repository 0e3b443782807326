/*
 * Draws one self-replacing status line on stderr. bytes() and mappings() ask due() first and
 * format text only when it agrees, so frequent calls stay cheap. draw() marks the line as shown,
 * and clear() acts only on that mark.
 */
#include "ProgressLine.h"

#include <unistd.h>

#include <cstdio>

#include <fmt/core.h>

#include "StandardOutput.h"

namespace exportmap {
namespace {

constexpr auto kQuietFor = std::chrono::seconds(1);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

std::string megabytes(std::uintmax_t bytes) {
    return fmt::format("{:.1f} MB", static_cast<double>(bytes) / 1e6);
}

} // namespace

ProgressLine::ProgressLine()
    : m_enabled(::isatty(STDERR_FILENO) == 1)
    , m_start(Clock::now()) {}

bool ProgressLine::due() {
    if (!m_enabled) {
        return false;
    }
    const Clock::time_point now = Clock::now();
    // m_lastShown means something only after a first draw, hence the test of m_shown before it.
    if (now - m_start < kQuietFor || (m_shown && now - m_lastShown < kRedrawEvery)) {
        return false;
    }
    m_lastShown = now;
    return true;
}

void ProgressLine::draw(const std::string& text) {
    // \r and "erase to the end of the line": each update replaces the one before.
    printUnchecked(stderr, "\rexportmap: {}\x1b[K", text);
    std::fflush(stderr);
    m_shown = true;
}

void ProgressLine::bytes(std::string_view what, std::uintmax_t done, std::uintmax_t total) {
    if (!due()) {
        return;
    }
    if (total == 0) {
        draw(fmt::format("{}: {} read", what, megabytes(done)));
    } else {
        // The percentage is rounded down: 1,500,000 of 4,000,000 bytes reads "1.5 MB of 4.0 MB
        // (37%)".
        draw(fmt::format("{}: {} of {} ({}%)", what, megabytes(done), megabytes(total),
                         done * 100 / total));
    }
}

void ProgressLine::mappings(std::string_view what, std::uintmax_t done, std::uintmax_t total) {
    if (!due()) {
        return;
    }
    // An empty input counts as complete, which also avoids dividing by zero.
    draw(fmt::format("{}: {} of {} mappings ({}%)", what, done, total,
                     total == 0 ? 100 : done * 100 / total));
}

void ProgressLine::clear() {
    // Makes repeated calls harmless, such as the destructor's after an explicit clear().
    if (m_shown) {
        printUnchecked(stderr, "\r\x1b[K");
        std::fflush(stderr);
        m_shown = false;
    }
}

} // namespace exportmap
