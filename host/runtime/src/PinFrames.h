// The release path's side of the pin frames.
#pragma once

#include <interfaceapi/host/Object.h>

namespace host::detail {

// Called when an object's count has reached zero: if a frame of this thread pins the object,
// the outermost such frame takes one reference to it, and the object is not ended now (the
// frame ends it as it closes). Returns whether that happened.
bool deferIfPinned(implementation::Object* object) noexcept;

} // namespace host::detail
