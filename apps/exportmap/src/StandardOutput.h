// Standard output as the tool writes it: buffered, and every write checked, so that output
// is never lost without a word.
#pragma once

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace exportmap {

// A write to stdout failed; `error` is the errno value (EPIPE: the reader went away).
class OutputFailure : public std::runtime_error {
public:
    explicit OutputFailure(int error);
    int error() const noexcept { return m_error; }

private:
    int m_error;
};

class StandardOutput {
public:
    StandardOutput() = default;
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    void write(std::string_view text) {
        m_buffer.append(text);
        if (m_buffer.size() >= kFlushAt) {
            flush();
        }
    }
    void put(char c) {
        m_buffer.push_back(c);
        if (m_buffer.size() >= kFlushAt) {
            flush();
        }
    }
    template <class... Args>
    void print(fmt::format_string<Args...> format, Args&&... args) {
        fmt::format_to(std::back_inserter(m_buffer), format, std::forward<Args>(args)...);
        if (m_buffer.size() >= kFlushAt) {
            flush();
        }
    }

    // Writes what is buffered; throws OutputFailure when the system refuses it.
    void flush();

private:
    static constexpr std::size_t kFlushAt = 64 * 1024;
    std::string m_buffer;
};

// Writes to a stream whose failure cannot be reported anywhere (stderr): a failed write is
// let go, never thrown, so that a closed stderr cannot end the tool abnormally.
template <class... Args>
void printUnchecked(std::FILE* out, fmt::format_string<Args...> format, Args&&... args) {
    const std::string text = fmt::format(format, std::forward<Args>(args)...);
    static_cast<void>(std::fwrite(text.data(), 1, text.size(), out));
}

// The one stdout of the process.
StandardOutput& standardOutput();

// Whether descriptor 1 is open for writing. Checked before any work: with stdout closed, the
// first file the tool opened would take its place.
bool standardOutputIsWritable() noexcept;

// Opens /dev/null on descriptors 0 and 2 when they are closed, so that no file the tool opens
// takes their place (and error messages never land in it).
void occupyStandardDescriptors() noexcept;

} // namespace exportmap
