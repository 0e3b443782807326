// The runtime map: absent until first use, created once from the registry pool, keyed by address.
#include <new>
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

#include <interfaceapi/foundation/InternalAPIMapsInitializer.h>
#include <interfaceapi/foundation/InternalAPIObjectRuntimeMap.h>
#include <interfaceapi/host/Object.h>
#include <interfaceapi/utility/AObject.h>
#include <interfaceapi/utility/Allocators.h>

namespace {

using Map = InternalAPIObjectRuntimeMap::Map;
using Creator = InternalAPIObjectRuntimeMap::APIObjectCreator;
using RegistryPool = Allor::AlloType<Allor::kRegistryPool>;

static_assert(std::is_same_v<Creator, host::Object (*)(AObject*, bool)>);
static_assert(std::is_same_v<decltype(InternalAPIObjectRuntimeMap::getObjectRuntimeMap()), Map*&>);

// Read while this binary's static objects are constructed, before any test has run.
const bool g_mapAbsentAtLoad = InternalAPIObjectRuntimeMap::getObjectRuntimeMap() == nullptr;

host::Object fontCreator(AObject*, bool) {
    return nullptr;
}
host::Object tableCreator(AObject*, bool) {
    return nullptr;
}

// Runs a test against a registry of its own: the process-wide holder is set aside and put
// back afterwards, and whatever map the test made is destroyed.
class RuntimeMapTest : public ::testing::Test {
protected:
    RuntimeMapTest()
        : m_saved(std::exchange(InternalAPIObjectRuntimeMap::getObjectRuntimeMap(), nullptr)) {}
    ~RuntimeMapTest() override {
        Map*& holder = InternalAPIObjectRuntimeMap::getObjectRuntimeMap();
        if (holder != nullptr) {
            holder->~Map();
            RegistryPool::deallocate(holder, sizeof(Map));
        }
        holder = m_saved;
    }

    static Map* holder() { return InternalAPIObjectRuntimeMap::getObjectRuntimeMap(); }

    // Two runtime classes with the same name are still two classes.
    const ARuntimeClass m_font{"ExportFontKey", AObject::s_GetARunTimeClass()};
    const ARuntimeClass m_twin{"ExportFontKey", AObject::s_GetARunTimeClass()};
    const ARuntimeClass m_table{"ExportFontTable", AObject::s_GetARunTimeClass()};

private:
    Map* m_saved;
};

TEST_F(RuntimeMapTest, NoMapExistsUntilFirstUse) {
    EXPECT_TRUE(g_mapAbsentAtLoad);
}

TEST_F(RuntimeMapTest, CreatedOnceFromTheRegistryPool) {
    const auto allocationsBefore = RegistryPool::allocationCount();
    Map& first = InternalAPIObjectRuntimeMap::ensureObjectRuntimeMap();
    EXPECT_EQ(holder(), &first);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(RegistryPool::allocationCount(), allocationsBefore + 1);
    EXPECT_EQ(&InternalAPIObjectRuntimeMap::ensureObjectRuntimeMap(), &first);
    EXPECT_EQ(RegistryPool::allocationCount(), allocationsBefore + 1);
}

TEST_F(RuntimeMapTest, FailedCreationLeavesNoMapAndNoStorage) {
    const auto liveBefore = RegistryPool::liveBlocks();
    RegistryPool::failAllocation(1);
    EXPECT_THROW(InternalAPIObjectRuntimeMap::ensureObjectRuntimeMap(), std::bad_alloc);
    EXPECT_EQ(holder(), nullptr);
    EXPECT_EQ(RegistryPool::liveBlocks(), liveBefore);
    // The next attempt succeeds.
    EXPECT_NE(&InternalAPIObjectRuntimeMap::ensureObjectRuntimeMap(), nullptr);
}

TEST_F(RuntimeMapTest, RegistrationCreatesTheMapAndKeysByAddress) {
    const InternalAPIMapsInitializer font(&m_font, &fontCreator);
    const InternalAPIMapsInitializer table(&m_table, &tableCreator);
    ASSERT_NE(holder(), nullptr);
    const Map& map = *holder();
    EXPECT_EQ(map.size(), 2U);
    EXPECT_EQ(map.at(&m_font), &fontCreator);
    EXPECT_EQ(map.at(&m_table), &tableCreator);
    EXPECT_EQ(map.count(&m_twin), 0U);
}

TEST_F(RuntimeMapTest, RegistrationFillsTheEmptyEntryAFailedLookupLeft) {
    // A lookup that found nothing leaves entries with empty creators behind.
    Map& map = InternalAPIObjectRuntimeMap::ensureObjectRuntimeMap();
    map[&m_font] = nullptr;
    map[AObject::s_GetARunTimeClass()] = nullptr;
    const InternalAPIMapsInitializer font(&m_font, &fontCreator);
    EXPECT_EQ(map.at(&m_font), &fontCreator);
    EXPECT_EQ(map.at(AObject::s_GetARunTimeClass()), nullptr);
    EXPECT_EQ(map.size(), 2U);
}

TEST_F(RuntimeMapTest, AObjectRuntimeClassEndsEveryChain) {
    const ARuntimeClass* root = InternalAPIObjectRuntimeMap::getAObjectRuntimeClass();
    EXPECT_EQ(root, AObject::s_GetARunTimeClass());
    EXPECT_EQ(root->getBaseClass(), nullptr);
    EXPECT_EQ(m_font.getBaseClass(), root);
}

} // namespace
