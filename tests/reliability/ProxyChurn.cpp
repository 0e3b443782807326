// Proxy churn over the keys and infos of every family.
#include "ProxyChurn.h"

#include <stdexcept>
#include <string>

#include <interfaceapi/InterfaceAPI.h>

namespace reliability {
namespace {

using namespace Tavenor::Oskera::Proxy::DB;

// With `dispose` false this does nothing: the caller's handle simply goes out of scope and the
// proxy is left to the finaliser.
template <class Proxy>
void release(const Proxy& proxy, bool dispose) {
    if (dispose) {
        proxy.Dispose();
    }
}

// A failed check leaves churnValues by exception, so the rest of the round, including its pending
// Dispose calls, is skipped and the caller has to catch it.
void check(bool holds, const char* what) {
    if (!holds) {
        throw std::logic_error(what);
    }
}

} // namespace

void churnValues(int count, std::uint32_t seed) {
    for (int i = 0; i < count; ++i) {
        // Adding in unsigned arithmetic keeps the parity right even if the sum wraps. With seed 1,
        // index 0 is left to the finaliser and index 1 is disposed; with seed 2 it is the other
        // way round.
        const bool dispose = ((static_cast<std::uint32_t>(i) + seed) % 2) == 0;
        // The letter repeats after 26 indexes, so index 27 gives "Name B" again.
        const host::String name(std::u16string(u"Name ") + static_cast<char16_t>(u'A' + i % 26));

        const auto fontKey = host::gcnew<ExportFontKeyProxy>(name);
        // The copy and its source are released in opposite ways, so in each iteration one is
        // disposed while the other is dropped.
        const auto fontKeyCopy = host::gcnew<ExportFontKeyProxy>(fontKey);
        check(fontKeyCopy.OriginalFontName() == name, "font key copy");
        const auto fontInfo = host::gcnew<ExportFontInfoProxy>(name);
        fontInfo.DestinationFontName(host::String(u"Helvetica"));
        release(fontKey, dispose);
        release(fontKeyCopy, !dispose);
        release(fontInfo, dispose);

        const auto linetypeKey = host::gcnew<ExportLinetypeKeyProxy>(name);
        const auto linetypeInfo = host::gcnew<ExportLinetypeInfoProxy>();
        linetypeInfo.DestinationLinetypeName(linetypeKey.OriginalLinetypeName());
        check(linetypeInfo.DestinationLinetypeName() == name, "linetype info");
        release(linetypeKey, dispose);
        release(linetypeInfo, !dispose);

        const auto lineweightKey = host::gcnew<ExportLineweightKeyProxy>(std::int32_t{i});
        // Reads through the getter and writes back through the setter, so index 3 must read 4
        // afterwards.
        lineweightKey.OriginalLineweight(lineweightKey.OriginalLineweight() + 1);
        check(lineweightKey.OriginalLineweight() == i + 1, "lineweight key");
        const auto lineweightInfo = host::gcnew<ExportLineweightInfoProxy>(name);
        release(lineweightKey, dispose);
        release(lineweightInfo, dispose);

        const auto patternKey =
            host::gcnew<ExportPatternKeyProxy>(FillPatternTargetProxy::Model, name);
        const auto patternInfo =
            host::gcnew<ExportPatternInfoProxy>(patternKey.OriginalFillPatternName());
        check(patternKey.OriginalFillPatternType() == FillPatternTargetProxy::Model, "pattern key");
        release(patternKey, !dispose);
        release(patternInfo, dispose);

        const auto modifier = host::gcnew<LayerModifierProxy>(ModifierTypeProxy::Level, name);
        const auto layerKey = host::gcnew<ExportLayerKeyProxy>(name, host::String(u"Interior"),
                                                               SpecialTypeProxy::InteriorWall);
        const auto layerInfo = host::gcnew<ExportLayerInfoProxy>();
        layerInfo.LayerName(layerKey.CategoryName());
        layerInfo.AddLayerModifier(modifier);
        layerInfo.AddCutLayerModifier(modifier);
        const auto modifiers = layerInfo.GetLayerModifiers();
        check(modifiers.Count() == 1 && modifiers[0].Separator() == name, "layer modifiers");
        // The cut list already holds one modifier from AddCutLayerModifier. A count of 1 after
        // this call shows that the setter replaces the list; appending would give 2.
        layerInfo.SetCutLayerModifiers(modifiers);
        // This list is a temporary whose element is not disposed here, so it goes to the finaliser
        // whatever `dispose` says.
        check(layerInfo.GetCutLayerModifiers().Count() == 1, "cut layer modifiers");
        release(modifiers[0], dispose);
        release(modifier, !dispose);
        release(layerKey, dispose);
        release(layerInfo, !dispose);
    }
}

} // namespace reliability
