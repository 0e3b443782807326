// A shared library that links the layers and reports the process-wide objects it sees.
#include "ProcessWideProbe.h"

#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/foundation/InternalAPIObjectRuntimeMap.h>
#include <interfaceapi/foundation/MaintainState.h>
#include <interfaceapi/host/Runtime.h>

namespace {
class ProbeObject final : public host::implementation::Object {};
using ProbeHandle = host::Handle<ProbeObject>;
} // namespace

extern "C" [[gnu::visibility("default")]] ProcessWideView LAYER_PROBE_NAME() {
    // Each call makes one object, so whichever probe runs second reports a count one higher,
    // provided both libraries share the collector.
    ProbeHandle object = host::gcnew<ProbeHandle>();
    host::GC::SuppressFinalize(object);
    // The object is made in an earlier statement, so the count read here already includes it.
    return ProcessWideView{&InternalAPIObjectRuntimeMap::getObjectRuntimeMap(),
                           OskeraApplication::getApplication_(), host::GC::ObjectsCreated(),
                           OSKERA_MAINTAIN_STATE::openOnThisThread()};
}
