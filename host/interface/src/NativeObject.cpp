// Class-level allocation functions of the native export classes.
#include <new>

#include <interfaceapi/interface/detail/NativeObject.h>

namespace interface_detail {

void* NativeAllocated::operator new(std::size_t size) {
    return ::operator new(size);
}

void NativeAllocated::operator delete(void* p) noexcept {
    ::operator delete(p);
}

} // namespace interface_detail
