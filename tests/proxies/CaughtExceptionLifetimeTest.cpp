// A native exception an envelope caught dies after the envelope's guard has closed, also when
// its destructor runs another operation that fails natively in turn.
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/foundation/MaintainState.h>
#include <interfaceapi/interface/testing/FaultInjection.h>

namespace {

using namespace Tavenor::Oskera::Proxy::DB;
using interface_testing::ScopedFailure;

// A foreign native exception that records the open guards when its last copy dies and may
// run something then.
struct Recorded {
    std::vector<int>* guardsAtDeath;
    std::function<void()> onDeath;
};
class DyingFailure {
public:
    explicit DyingFailure(Recorded* recorded) noexcept
        : m_recorded(recorded) {}
    DyingFailure(const DyingFailure& other) noexcept = default;
    ~DyingFailure() {
        if (m_recorded != nullptr) {
            m_recorded->guardsAtDeath->push_back(OSKERA_MAINTAIN_STATE::openOnThisThread());
            if (auto run = std::exchange(m_recorded->onDeath, nullptr)) {
                run();
            }
        }
    }

private:
    Recorded* m_recorded;
};

// Runs the getter with its native call throwing a DyingFailure; true when it reported the
// unidentified native failure.
bool getterFailsWith(const ExportLineweightKeyProxy& key, Recorded* recorded) {
    const ScopedFailure failure(1, [recorded] { throw DyingFailure(recorded); });
    try {
        (void)key.OriginalLineweight();
    } catch (const InternalExceptionProxy&) {
        return true;
    }
    return false;
}

TEST(CaughtExceptionLifetime, DiesAfterTheGuardClosed) {
    const ExportLineweightKeyProxy key = host::gcnew<ExportLineweightKeyProxy>(std::int32_t{1});
    const int before = OSKERA_MAINTAIN_STATE::openOnThisThread();
    std::vector<int> guardsAtDeath;
    Recorded recorded{&guardsAtDeath, nullptr};

    EXPECT_TRUE(getterFailsWith(key, &recorded));
    ASSERT_FALSE(guardsAtDeath.empty());
    EXPECT_EQ(guardsAtDeath.back(), before) << "the caught exception outlived its guard";
    key.Dispose();
}

TEST(CaughtExceptionLifetime, DestructorFailingAnotherOperationIsHeldAndReleasedToo) {
    const ExportLineweightKeyProxy key = host::gcnew<ExportLineweightKeyProxy>(std::int32_t{1});
    const int before = OSKERA_MAINTAIN_STATE::openOnThisThread();
    std::vector<int> outerDeaths;
    std::vector<int> innerDeaths;
    Recorded inner{&innerDeaths, nullptr};
    bool innerTranslated = false;
    // The first exception's death runs the getter again, whose native call fails as well:
    // that second exception is caught and held while the first is being released.
    Recorded outer{&outerDeaths, [&] {
                       innerTranslated = getterFailsWith(key, &inner);
                   }};

    EXPECT_TRUE(getterFailsWith(key, &outer));
    EXPECT_TRUE(innerTranslated);
    ASSERT_FALSE(outerDeaths.empty());
    ASSERT_FALSE(innerDeaths.empty());
    EXPECT_EQ(outerDeaths.back(), before);
    EXPECT_EQ(innerDeaths.back(), before);
    // Every slot was given back: a long run of failures still holds each one.
    std::vector<int> many;
    for (int i = 0; i < 20; ++i) {
        Recorded again{&many, nullptr};
        EXPECT_TRUE(getterFailsWith(key, &again));
    }
    ASSERT_GE(many.size(), 20u);
    EXPECT_EQ(many.back(), before);
    key.Dispose();
}

} // namespace
