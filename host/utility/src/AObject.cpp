// AObject and ARuntimeClass: the root runtime class and the chain walks.
#include <interfaceapi/utility/AObject.h>

namespace {
// Constant-initialized, so static initializers elsewhere can already use it; the null base ends
// every chain walk.
constinit const ARuntimeClass kAObjectRuntimeClass{"AObject", nullptr};
} // namespace

// Compares descriptor addresses starting with this class, so a class counts as derived from
// itself, and a null argument gives false.
bool ARuntimeClass::isDerivedFrom(const ARuntimeClass* other) const noexcept {
    for (const ARuntimeClass* c = this; c != nullptr; c = c->getBaseClass()) {
        if (c == other) {
            return true;
        }
    }
    return false;
}

AObject::~AObject() = default;

const ARuntimeClass* AObject::getRuntimeClass() const {
    return s_GetARunTimeClass();
}

const ARuntimeClass* AObject::s_GetARunTimeClass() noexcept {
    return &kAObjectRuntimeClass;
}

bool AObject::isKindOf(const ARuntimeClass* runtimeClass) const {
    const ARuntimeClass* own = getRuntimeClass();
    // An override may return null; such an object is of no kind.
    return own != nullptr && own->isDerivedFrom(runtimeClass);
}
