// The state guard's per-thread nesting depth.
#include <foundation/MaintainState.h>

constinit thread_local int OSKERA_MAINTAIN_STATE::s_openGuards = 0;
