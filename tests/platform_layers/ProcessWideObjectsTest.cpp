// The collector, the runtime map, the application and the state guard exist once per
// process, whichever library reaches them.
#include <gtest/gtest.h>

#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/foundation/InternalAPIObjectRuntimeMap.h>
#include <interfaceapi/foundation/MaintainState.h>
#include <interfaceapi/host/Runtime.h>

#include "ProcessWideProbe.h"

TEST(ProcessWideObjects, EveryLibrarySeesTheSameOnes) {
    OskeraApplication application;
    OSKERA_MAINTAIN_STATE guard;

    const ProcessWideView a = probe_a();
    const ProcessWideView b = probe_b();

    EXPECT_EQ(a.runtimeMapHolder, &InternalAPIObjectRuntimeMap::getObjectRuntimeMap());
    EXPECT_EQ(b.runtimeMapHolder, a.runtimeMapHolder);
    EXPECT_EQ(a.application, &application);
    EXPECT_EQ(b.application, &application);
    // One collector counts the objects of both libraries.
    EXPECT_EQ(b.objectsCreated, a.objectsCreated + 1);
    EXPECT_EQ(host::GC::ObjectsCreated(), b.objectsCreated);
    // The guard opened here is the one both libraries count.
    EXPECT_EQ(a.guardsOpen, OSKERA_MAINTAIN_STATE::openOnThisThread());
    EXPECT_EQ(b.guardsOpen, a.guardsOpen);
}
