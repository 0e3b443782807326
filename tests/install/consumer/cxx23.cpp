// Compiled as C++23 with pkg-config's Cflags after -std: the standard stays C++23, so C++23's
// library (std::to_underlying) is there beside the installed headers.
#include <utility>

#include <interfaceapi/InterfaceAPI.h>

static_assert(__cplusplus > 202002L, "the consumer's C++23 was lowered");

enum class Colour : int { red = 1 };
static_assert(std::to_underlying(Colour::red) == 1);
