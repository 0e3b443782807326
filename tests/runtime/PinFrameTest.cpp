// Pin frames: an object whose last handle goes while a frame of this thread pins it ends when
// the outermost pinning frame closes, once, and not at all if it was referenced again.
#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/host/Runtime.h>

namespace {

// Counts its finalisation and its destruction.
struct Ends {
    std::atomic<int> finalized{0};
    std::atomic<int> destroyed{0};
};

class Probe : public host::implementation::Object {
public:
    Probe(Ends* ends, bool finalizable)
        : m_ends(ends) {
        if (!finalizable) {
            host::GC::SuppressFinalize(*this);
        }
    }
    ~Probe() override { ++m_ends->destroyed; }

protected:
    void Finalize() override { ++m_ends->finalized; }

private:
    Ends* m_ends;
};

class ProbeHandle : public host::Handle<Probe> {
public:
    using Handle::Handle;
};

// What has ended once finalisers have run.
int endedNow(const Ends& ends) {
    host::GC::WaitForPendingFinalizers();
    return ends.destroyed.load();
}

// Both ways an object ends: destroyed at once (suppressed) and finalised on the collector's
// thread. Each case checks the object after the finalisers have had their chance.
class PinFrame : public ::testing::TestWithParam<bool> {
protected:
    // Finalisers must not outlive the counters they write.
    void TearDown() override { host::GC::WaitForPendingFinalizers(); }

    ProbeHandle make() { return host::gcnew<ProbeHandle>(&m_ends, GetParam()); }
    void expectEndedOnce() {
        EXPECT_EQ(endedNow(m_ends), 1);
        EXPECT_EQ(m_ends.finalized.load(), GetParam() ? 1 : 0);
    }

    Ends m_ends;
};

TEST_P(PinFrame, LastHandleDroppedWhilePinnedEndsWhenTheFrameCloses) {
    ProbeHandle probe = make();
    host::PinFrame pins(probe);
    probe = nullptr;
    EXPECT_EQ(endedNow(m_ends), 0);
    host::GC::KeepAlive(pins);
    expectEndedOnce();
    pins.Close(); // closing again, and the destructor, do nothing more
}

TEST_P(PinFrame, ObjectsPinnedByPointerOrHandleAndNullsAreIgnored) {
    ProbeHandle first = make();
    ProbeHandle second = make();
    Probe* const raw = first.get();
    {
        host::PinFrame pins(raw, ProbeHandle(), second, static_cast<Probe*>(nullptr));
        first = nullptr;
        second = nullptr;
        EXPECT_EQ(endedNow(m_ends), 0);
    }
    EXPECT_EQ(endedNow(m_ends), 2);
}

TEST_P(PinFrame, UnpinnedObjectsEndAtOnceInsideAFrame) {
    ProbeHandle pinned = make();
    ProbeHandle other = make();
    host::PinFrame pins(pinned);
    other = nullptr;
    EXPECT_EQ(endedNow(m_ends), 1);
    host::GC::KeepAlive(pins);
    EXPECT_EQ(endedNow(m_ends), 1) << "the pinned object still has its handle";
}

TEST_P(PinFrame, NestedFramesDeferToTheOutermostPinningFrame) {
    ProbeHandle probe = make();
    host::PinFrame outer(probe);
    {
        host::PinFrame unrelated(make()); // its temporary handle goes while pinned
        {
            host::PinFrame inner(probe, probe); // also twice in one frame
            probe = nullptr;
        }
        EXPECT_EQ(endedNow(m_ends), 0);
    }
    EXPECT_EQ(endedNow(m_ends), 1) << "only the unrelated object, when its frame closed";
    host::GC::KeepAlive(outer);
    EXPECT_EQ(endedNow(m_ends), 2);
}

TEST_P(PinFrame, InnerFrameAloneDefersToItsOwnClose) {
    ProbeHandle probe = make();
    const ProbeHandle other = make();
    host::PinFrame outer(other);
    {
        host::PinFrame inner(probe);
        probe = nullptr;
        EXPECT_EQ(endedNow(m_ends), 0);
    }
    EXPECT_EQ(endedNow(m_ends), 1);
}

TEST_P(PinFrame, ReferencedAgainWhileDeferredLivesOnAndEndsOnceLater) {
    ProbeHandle probe = make();
    Probe* const raw = probe.get();
    ProbeHandle again;
    {
        host::PinFrame pins(raw);
        probe = nullptr;
        again = ProbeHandle(raw, host::take_reference); // as an object making a handle to itself
        EXPECT_EQ(endedNow(m_ends), 0);
        again = nullptr;
        again = ProbeHandle(raw, host::take_reference);
    }
    EXPECT_EQ(endedNow(m_ends), 0);
    again = nullptr;
    expectEndedOnce();
}

TEST_P(PinFrame, UnwindingThroughAFrameEndsWhatItDeferred) {
    ProbeHandle probe = make();
    EXPECT_THROW(
        {
            host::PinFrame pins(probe);
            probe = nullptr;
            throw std::runtime_error("unwinding");
        },
        std::runtime_error);
    expectEndedOnce();
}

TEST_P(PinFrame, FramesOfAnotherThreadDoNotDefer) {
    ProbeHandle probe = make();
    host::PinFrame pins(probe.get());
    std::thread([held = std::move(probe)]() mutable { held = nullptr; }).join();
    // Not pinned on the releasing thread: ended there as usual.
    EXPECT_EQ(endedNow(m_ends), 1);
    host::GC::KeepAlive(pins);
    EXPECT_EQ(endedNow(m_ends), 1);
}

TEST_P(PinFrame, AFrameBeyondTheThreadsSlotsIsRefusedAndTheOthersStayIntact) {
    ProbeHandle probe = make();
    std::vector<std::unique_ptr<host::PinFrame<1>>> frames;
    while (frames.size() + 1 < host::detail::kPinSlots) {
        frames.push_back(std::make_unique<host::PinFrame<1>>(probe));
    }
    // One slot left: frames of two (opened out of line through the register-keeping stub on
    // x86-64) and of five (through the ordinary call) do not fit, a frame of one does.
    EXPECT_THROW(host::PinFrame<2>(probe, probe), host::InvalidOperationException);
    EXPECT_THROW(host::PinFrame<5>(probe, probe, probe, probe, probe),
                 host::InvalidOperationException);
    frames.push_back(std::make_unique<host::PinFrame<1>>(probe));
    probe = nullptr;
    while (!frames.empty()) {
        EXPECT_EQ(endedNow(m_ends), 0) << "still pinned by the outermost frame";
        frames.pop_back();
    }
    expectEndedOnce();
}

INSTANTIATE_TEST_SUITE_P(EndedBy, PinFrame, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Finalisation" : "DestructionAtOnce";
                         });

} // namespace
