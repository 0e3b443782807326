// dbgCrash: the report of a broken precondition.
#include <cstdio>
#include <cstdlib>

#include <interfaceapi/utility/Debug.h>

// Prints the broken precondition and its source location to stderr, then aborts, so control never
// returns to the caller.
void dbgCrash(const char* what, DbgLocation where) noexcept {
    std::fprintf(stderr, "%s:%u: %s: broken precondition: %s\n", where.file, where.line,
                 where.function, what != nullptr ? what : "(no description)");
    std::fflush(stderr);
    std::abort();
}
