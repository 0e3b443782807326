// The state guard's per-thread nesting depth.
#include <foundation/MaintainState.h>

namespace {
thread_local int t_openGuards = 0;
} // namespace

OSKERA_MAINTAIN_STATE::OSKERA_MAINTAIN_STATE() noexcept {
    ++t_openGuards;
}

OSKERA_MAINTAIN_STATE::~OSKERA_MAINTAIN_STATE() {
    --t_openGuards;
}

int OSKERA_MAINTAIN_STATE::openOnThisThread() noexcept {
    return t_openGuards;
}
