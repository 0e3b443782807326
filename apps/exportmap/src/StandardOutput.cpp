#include "StandardOutput.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>

namespace exportmap {

OutputFailure::OutputFailure(int error)
    : std::runtime_error(std::string("cannot write to stdout: ") + std::strerror(error))
    , m_error(error) {}

void StandardOutput::flush() {
    std::size_t written = 0;
    while (written < m_buffer.size()) {
        const ssize_t n =
            ::write(STDOUT_FILENO, m_buffer.data() + written, m_buffer.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN) { // EWOULDBLOCK is the same value on Linux
                // stdout was left non-blocking by whoever opened it: wait until the reader
                // has made room, rather than report a full pipe as a failure.
                pollfd ready{STDOUT_FILENO, POLLOUT, 0};
                if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) {
                    continue;
                }
            }
            const int error = errno;
            m_buffer.clear(); // what could not be written is not tried again
            throw OutputFailure(error);
        }
        written += static_cast<std::size_t>(n);
    }
    m_buffer.clear();
}

StandardOutput& standardOutput() {
    static StandardOutput output;
    return output;
}

bool standardOutputIsWritable() noexcept {
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    return flags != -1 && (flags & O_ACCMODE) != O_RDONLY;
}

void occupyStandardDescriptors() noexcept {
    for (const int descriptor : {STDIN_FILENO, STDERR_FILENO}) {
        if (::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) {
            const int opened =
                ::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (opened != -1 && opened != descriptor) {
                ::dup2(opened, descriptor);
                ::close(opened);
            }
        }
    }
}

} // namespace exportmap
