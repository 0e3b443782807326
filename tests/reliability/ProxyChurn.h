// Making and dropping proxies of every family the way callers do: building, reading and
// releasing them, half disposed and half left to the finaliser.
#pragma once

#include <cstdint>

namespace reliability {

// One round of churn over every family: `count` proxies of each class, made, read and
// released; those with an odd index (offset by `seed`) are dropped without Dispose.
void churnValues(int count, std::uint32_t seed);

} // namespace reliability
