// How the layer family crosses between mapping values and proxies: key and info values one
// property at a time, each modifier list through a host list of modifier proxies.
#pragma once

#include "SimpleFamilies.h"

namespace exportmap {

struct LayerFamily {
    static constexpr Family kFamily = Family::Layer;
    using Table = DB::ExportLayerTableProxy;
    using Key = DB::ExportLayerKeyProxy;
    using Info = DB::ExportLayerInfoProxy;
    using Mapping = LayerMapping;

    static const std::vector<Mapping>& of(const MappingFile& file) { return file.layers; }
    static std::vector<Mapping>& of(MappingFile& file) { return file.layers; }

    static Key makeKey(const Mapping& m) {
        return host::gcnew<Key>(hostText(m.key.categoryName), hostText(m.key.subCategoryName),
                                static_cast<DB::SpecialTypeProxy>(m.key.specialType));
    }

    static Info makeInfo(const Mapping& m) {
        const LayerInfoValue& value = m.info;
        const Info info = host::gcnew<Info>();
        info.CategoryType(static_cast<DB::LayerCategoryTypeProxy>(value.categoryType));
        info.LayerName(hostText(value.layerName));
        info.CutLayerName(hostText(value.cutLayerName));
        info.ColorName(hostText(value.colorName));
        info.ColorNumber(value.colorNumber);
        info.CutColorNumber(value.cutColorNumber);
        setModifiers(value.layerModifiers, [&](const auto& list) { info.SetLayerModifiers(list); });
        setModifiers(value.cutLayerModifiers,
                     [&](const auto& list) { info.SetCutLayerModifiers(list); });
        return info;
    }

    static Mapping mapping(const Key& key, const Info& info) {
        Mapping m;
        m.key.categoryName = utf8Text(key.CategoryName());
        m.key.subCategoryName = utf8Text(key.SubCategoryName());
        m.key.specialType = static_cast<std::int32_t>(key.SpecialType());
        m.info.categoryType = static_cast<std::int32_t>(info.CategoryType());
        m.info.layerName = utf8Text(info.LayerName());
        m.info.cutLayerName = utf8Text(info.CutLayerName());
        m.info.colorName = utf8Text(info.ColorName());
        m.info.colorNumber = info.ColorNumber();
        m.info.cutColorNumber = info.CutColorNumber();
        m.info.layerModifiers = modifierValues(info.GetLayerModifiers());
        m.info.cutLayerModifiers = modifierValues(info.GetCutLayerModifiers());
        return m;
    }

    static Info lookup(const Table& table, const Key& key) { return table.GetExportLayerInfo(key); }
    static auto iterator(const Table& table) { return table.GetLayerTableIterator(); }

private:
    // Hands the info a list of new modifier proxies; the info keeps copies, so the proxies
    // are released as soon as it has them.
    template <class Set>
    static void setModifiers(const std::vector<LayerModifierValue>& values, const Set& set) {
        if (values.empty()) {
            return; // a new info has no modifiers
        }
        const auto list = host::gcnew<host::List<DB::LayerModifierProxy>>(
            static_cast<std::int32_t>(values.size()));
        for (const LayerModifierValue& value : values) {
            list.Add(host::gcnew<DB::LayerModifierProxy>(
                static_cast<DB::ModifierTypeProxy>(value.modifierType), hostText(value.separator)));
        }
        set(host::IList<DB::LayerModifierProxy>(list));
        for (std::int32_t i = 0; i < list.Count(); ++i) {
            list[i].Dispose();
        }
    }

    // The modifiers of a list the info handed out: copies, left to the collector.
    static std::vector<LayerModifierValue>
    modifierValues(const host::IList<DB::LayerModifierProxy>& list) {
        std::vector<LayerModifierValue> values;
        values.reserve(static_cast<std::size_t>(list.Count()));
        for (std::int32_t i = 0; i < list.Count(); ++i) {
            const DB::LayerModifierProxy modifier = list[i];
            values.push_back({static_cast<std::int32_t>(modifier.ModifierType()),
                              utf8Text(modifier.Separator())});
        }
        return values;
    }
};

} // namespace exportmap
