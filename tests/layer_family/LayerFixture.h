// The fixture of the layer suites: dropped proxies end in a hospice that is emptied, and
// every native layer object a test made is gone when it ends.
#pragma once

#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>

namespace layer_test {

class LayerTest : public ::testing::Test {
protected:
    void TearDown() override {
        host::GC::WaitForPendingFinalizers();
        m_application.getDiscardedObjectsHospice().emptyHospice();
        for (std::size_t i = 0; i < kClasses.size(); ++i) {
            EXPECT_EQ(interface_diagnostics::liveInstances(kClasses[i]), m_liveBefore[i])
                << "native layer class " << i << " leaked or destroyed twice";
        }
    }

    OskeraApplication& application() { return m_application; }

private:
    static constexpr std::array kClasses = {
        interface_diagnostics::NativeClass::LayerModifier,
        interface_diagnostics::NativeClass::ExportLayerKey,
        interface_diagnostics::NativeClass::ExportLayerInfo,
        interface_diagnostics::NativeClass::ExportLayerTable,
        interface_diagnostics::NativeClass::ExportLayerTableIterator,
    };

    static std::array<std::int64_t, kClasses.size()> liveNow() {
        std::array<std::int64_t, kClasses.size()> live{};
        for (std::size_t i = 0; i < kClasses.size(); ++i) {
            live[i] = interface_diagnostics::liveInstances(kClasses[i]);
        }
        return live;
    }

    OskeraApplication m_application;
    // Declared after m_application so that the baseline is taken once the application exists.
    std::array<std::int64_t, kClasses.size()> m_liveBefore = liveNow();
};

} // namespace layer_test
