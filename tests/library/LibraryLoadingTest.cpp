// Loading the system library registers its creators; a registration that fails makes the
// load fail instead of leaving a half-registered library behind.
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include <interfaceapi/foundation/InternalAPIObjectRuntimeMap.h>
#include <interfaceapi/utility/Allocators.h>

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
    // The keys, infos and tables of the four simple families; nothing else.
    const auto registered = map->size();
    EXPECT_EQ(registered, 12u);

    // Loading again runs nothing a second time.
    void* again = load();
    ASSERT_EQ(again, library);
    EXPECT_EQ(InternalAPIObjectRuntimeMap::getObjectRuntimeMap()->size(), registered);
    // Never closed: nothing is unregistered, so the creators must stay loaded.
}

// Loads the library in a child process whose registry cannot be created, so the first
// registration fails. An exception escaping the library's initialiser ends the child
// (std::terminate, as for a library linked at start-up); a load that returns is reported by
// the exit status. What matters is that the load never succeeds.
int loadWithAFailingRegistration() {
    const pid_t child = fork();
    if (child == 0) {
        []() noexcept {
            Allor::AlloType<Allor::kRegistryPool>::failAllocation(1);
            std::_Exit(load() != nullptr ? 0 : 2);
        }();
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// A death test in name, so that it runs before any test loads the library in this process.
TEST(LibraryLoadingDeathTest, AFailingRegistrationMakesLoadingFail) {
    const int status = loadWithAFailingRegistration();
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the library loaded";
}

} // namespace
