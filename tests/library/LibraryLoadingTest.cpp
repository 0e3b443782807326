// Loading the system library registers its creators; a registration that fails makes the
// load fail instead of leaving a half-registered library behind.
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <foundation/InternalAPIObjectRuntimeMap.h>
#include <gtest/gtest.h>
#include <new>
#include <sys/wait.h>
#include <utility/Allocators.h>

namespace {

void* load() {
    return dlopen(INTERFACEAPI_LIBRARY_PATH, RTLD_NOW | RTLD_GLOBAL);
}

TEST(LibraryLoading, RegistersTheCreatorsOnceWhenLoaded) {
    ASSERT_EQ(InternalAPIObjectRuntimeMap::getObjectRuntimeMap(), nullptr)
        << "nothing registers before the library is loaded";
    void* library = load();
    ASSERT_NE(library, nullptr) << dlerror();
    const InternalAPIObjectRuntimeMap::Map* map =
        InternalAPIObjectRuntimeMap::getObjectRuntimeMap();
    ASSERT_NE(map, nullptr);
    const auto registered = map->size();
    EXPECT_GE(registered, 8u);

    // Loading again runs nothing a second time.
    void* again = load();
    ASSERT_EQ(again, library);
    EXPECT_EQ(InternalAPIObjectRuntimeMap::getObjectRuntimeMap()->size(), registered);
    // Never closed: nothing is unregistered, so the creators must stay loaded.
}

// The load fails whichever way the loader reports it: the registration's exception reaches
// the code that loads the library, or, with no one to catch it, the process ends.
bool loadWasRefused(int status) {
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(LibraryLoadingDeathTest, AFailingRegistrationMakesLoadingFail) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The registry's map cannot be created, so the first registration fails.
            Allor::AlloType<Allor::kRegistryPool>::failAllocation(1);
            try {
                if (load() != nullptr) {
                    std::_Exit(0);
                }
            } catch (const std::bad_alloc&) {
                std::fputs("loading failed: the registry could not be created\n", stderr);
                std::_Exit(1);
            }
            std::_Exit(2);
        },
        loadWasRefused, "bad_alloc|loading failed");
}

} // namespace
