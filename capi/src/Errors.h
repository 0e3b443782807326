// Failures of the C interface: the error object, and the translation of whatever a call threw.
#pragma once

#include <interfaceapi/c/Core.h>
#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/host/String.h>

struct iapi_error {
    iapi_status kind = IAPI_OK;
    host::String message;
    host::String argumentName;
    host::String parameterText;
    bool hasFunctionId = false;
    host::String function;
    host::String file;
    std::int32_t line = 0;
};

namespace interfaceapi_c {

// Called inside a catch block: the status of what was caught, with its error object stored
// through `out` when the caller asked for one. Never throws.
iapi_status fail(iapi_error** out) noexcept;

// Where a C function is: its identity in the errors the C layer raises itself.
struct Site {
    const char16_t* function;
    const char16_t* file;

    FunctionIdProxy at(std::int32_t line) const;
};

// The refusals of the C layer, raised as the system's exception proxies so they travel the
// same way as the proxies' own.
[[noreturn]] void raiseReleased(const Site& site, std::int32_t line, const char16_t* argument,
                                const char16_t* className);
[[noreturn]] void raiseNullOut(const Site& site, std::int32_t line, const char16_t* argument);
[[noreturn]] void raiseNegativeLength(const char16_t* argument);

} // namespace interfaceapi_c
