// Turns the standard library's allocation failures into the host's OutOfMemoryException.
#pragma once

#include <new>
#include <utility>

#include <interfaceapi/host/Exception.h>

namespace host::detail {

// Runs the operation; a std::bad_alloc from it is raised as the host's OutOfMemoryException.
template <class Operation>
decltype(auto) orOutOfMemory(Operation&& operation) {
    try {
        return std::forward<Operation>(operation)();
    } catch (const std::bad_alloc&) {
        throwOutOfMemory();
    }
}

} // namespace host::detail
