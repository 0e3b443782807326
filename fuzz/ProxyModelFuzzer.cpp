// libFuzzer target: reads a sequence of caller operations over the proxies of every family
// and checks each result and each error against a plain model; after each input every
// native object must have been destroyed.
#include "LayerFamily.h"
#include "Outcome.h"
#include "SimpleFamilies.h"
#include "TablePool.h"
#include "ValuePool.h"

#include <cstddef>
#include <cstdint>
#include <interfaceapi/db/OskeraApplication.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/interface/testing/InstanceCounters.h>
#include <string>

namespace fuzz {
namespace {

// The application lives as long as the process: finalised proxies hand it their objects.
OskeraApplication& application() {
    static OskeraApplication* const instance = new OskeraApplication(1 << 16);
    return *instance;
}

struct World {
    ValuePool<DB::ExportFontKeyProxy> fontKeys{fontKeyClass()};
    ValuePool<DB::ExportFontInfoProxy> fontInfos{fontInfoClass()};
    ValuePool<DB::ExportLinetypeKeyProxy> linetypeKeys{linetypeKeyClass()};
    ValuePool<DB::ExportLinetypeInfoProxy> linetypeInfos{linetypeInfoClass()};
    ValuePool<DB::ExportLineweightKeyProxy> lineweightKeys{lineweightKeyClass()};
    ValuePool<DB::ExportLineweightInfoProxy> lineweightInfos{lineweightInfoClass()};
    ValuePool<DB::ExportPatternKeyProxy> patternKeys{patternKeyClass()};
    ValuePool<DB::ExportPatternInfoProxy> patternInfos{patternInfoClass()};
    ValuePool<DB::LayerModifierProxy> layerModifiers{layerModifierClass()};
    ValuePool<DB::ExportLayerKeyProxy> layerKeys{layerKeyClass()};
    ValuePool<DB::ExportLayerInfoProxy> layerInfos{layerInfoClass()};
    LayerLists layerLists{layerInfos, layerModifiers};
    TablePool<FontTables> fontTables{fontKeys, fontInfos};
    TablePool<LinetypeTables> linetypeTables{linetypeKeys, linetypeInfos};
    TablePool<LineweightTables> lineweightTables{lineweightKeys, lineweightInfos};
    TablePool<PatternTables> patternTables{patternKeys, patternInfos};
    TablePool<LayerTables> layerTables{layerKeys, layerInfos};

    void step(FuzzInput& input) {
        switch (input.below(19)) {
        case 0:
            fontKeys.step(input);
            break;
        case 1:
            fontInfos.step(input);
            break;
        case 2:
            linetypeKeys.step(input);
            break;
        case 3:
            linetypeInfos.step(input);
            break;
        case 4:
            lineweightKeys.step(input);
            break;
        case 5:
            lineweightInfos.step(input);
            break;
        case 6:
            patternKeys.step(input);
            break;
        case 7:
            patternInfos.step(input);
            break;
        case 8:
            layerModifiers.step(input);
            break;
        case 9:
            layerKeys.step(input);
            break;
        case 10:
            layerInfos.step(input);
            break;
        case 11:
            layerLists.step(input);
            break;
        case 12:
            fontTables.step(input);
            break;
        case 13:
            linetypeTables.step(input);
            break;
        case 14:
            lineweightTables.step(input);
            break;
        case 15:
            patternTables.step(input);
            break;
        case 16:
            layerTables.step(input);
            break;
        case 17:
            host::GC::WaitForPendingFinalizers();
            break;
        default:
            application().getDiscardedObjectsHospice().emptyHospice();
            break;
        }
    }

    void release(bool disposeEven) {
        fontTables.release(disposeEven);
        linetypeTables.release(disposeEven);
        lineweightTables.release(disposeEven);
        patternTables.release(disposeEven);
        layerTables.release(disposeEven);
        fontKeys.release(disposeEven);
        fontInfos.release(disposeEven);
        linetypeKeys.release(disposeEven);
        linetypeInfos.release(disposeEven);
        lineweightKeys.release(disposeEven);
        lineweightInfos.release(disposeEven);
        patternKeys.release(disposeEven);
        patternInfos.release(disposeEven);
        layerModifiers.release(disposeEven);
        layerKeys.release(disposeEven);
        layerInfos.release(disposeEven);
    }
};

void expectNothingLeft() {
    for (int round = 0; round < 2; ++round) {
        host::GC::WaitForPendingFinalizers();
        application().getDiscardedObjectsHospice().emptyHospice();
    }
    for (int i = 0; i < interface_testing::kNativeClassCount; ++i) {
        const auto nativeClass = static_cast<interface_testing::NativeClass>(i);
        if (const std::int64_t live = interface_testing::liveInstances(nativeClass); live != 0) {
            disagree(std::string(interface_testing::nativeClassName(nativeClass)) + ": " +
                     std::to_string(live) + " alive after the input");
        }
    }
}

} // namespace
} // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::application();
    fuzz::FuzzInput input(data, size);
    {
        fuzz::World world;
        while (!input.done()) {
            world.step(input);
        }
        world.release(size % 2 == 0);
    }
    fuzz::expectNothingLeft();
    return 0;
}
