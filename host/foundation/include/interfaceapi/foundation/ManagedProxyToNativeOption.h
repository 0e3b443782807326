// Whether a converter accepts a null host value for the argument a parameter record describes.
#pragma once

#include <cstdint>

enum class ManagedProxyToNativeOption : std::int32_t {
    RefuseNull = 0, // strings, proxies and lists: a null argument is an error
    AcceptNull = 1, // integers and enumerations: the value passes unchanged
};
