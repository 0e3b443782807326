// Reporting of broken preconditions: a message on stderr, then abort.
#pragma once

// Where a check was made. Filled in at the caller through the default argument of
// DbgLocation::here(); the compiler builtins work with both GCC and Clang 14, whose
// standard library cannot offer std::source_location.
struct DbgLocation {
    const char* file;
    unsigned line;
    const char* function;

    static constexpr DbgLocation here(const char* file = __builtin_FILE(),
                                      unsigned line = __builtin_LINE(),
                                      const char* function = __builtin_FUNCTION()) noexcept {
        return {file, line, function};
    }
};

// Reports that a precondition of the native libraries was broken and ends the process.
// `what` names the broken condition; the caller's location is recorded automatically.
[[noreturn]] void dbgCrash(const char* what, DbgLocation where = DbgLocation::here()) noexcept;

// Crashes with `what` unless `condition` holds.
inline void dbgAssert(bool condition, const char* what,
                      DbgLocation where = DbgLocation::here()) noexcept {
    if (!condition) {
        dbgCrash(what, where);
    }
}
