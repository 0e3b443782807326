// show --format json: the tables for other tools, member names after the proxies' properties.
#include "Output.h"

#include <exportmap/EnumerationNames.h>
#include <nlohmann/json.hpp>

namespace exportmap {
namespace {

using Json = nlohmann::ordered_json;

Json enumeration(const Enumeration& type, std::int32_t value) {
    if (const std::optional<std::string_view> name = type.nameOf(value)) {
        return std::string(*name);
    }
    return value;
}

Json modifiers(const std::vector<LayerModifierValue>& values) {
    Json list = Json::array();
    for (const LayerModifierValue& m : values) {
        list.push_back({{"modifierType", enumeration(kModifierType, m.modifierType)},
                        {"separator", m.separator}});
    }
    return list;
}

} // namespace

std::string toJson(const MappingFile& tables) {
    Json root = Json::object();
    Json& fonts = root["font"] = Json::array();
    for (const FontMapping& m : tables.fonts) {
        fonts.push_back({{"originalFontName", m.originalFontName},
                         {"destinationFontName", m.destinationFontName}});
    }
    Json& linetypes = root["linetype"] = Json::array();
    for (const LinetypeMapping& m : tables.linetypes) {
        linetypes.push_back({{"originalLinetypeName", m.originalLinetypeName},
                             {"destinationLinetypeName", m.destinationLinetypeName}});
    }
    Json& lineweights = root["lineweight"] = Json::array();
    for (const LineweightMapping& m : tables.lineweights) {
        lineweights.push_back({{"originalLineweight", m.originalLineweight},
                               {"destinationLineweightName", m.destinationLineweightName}});
    }
    Json& patterns = root["pattern"] = Json::array();
    for (const PatternMapping& m : tables.patterns) {
        patterns.push_back({{"originalFillPatternType",
                             enumeration(kFillPatternTarget, m.originalFillPatternType)},
                            {"originalFillPatternName", m.originalFillPatternName},
                            {"destinationPatternName", m.destinationPatternName}});
    }
    Json& layers = root["layer"] = Json::array();
    for (const LayerMapping& m : tables.layers) {
        const LayerInfoValue& info = m.info;
        layers.push_back({{"key",
                           {{"categoryName", m.key.categoryName},
                            {"subCategoryName", m.key.subCategoryName},
                            {"specialType", enumeration(kSpecialType, m.key.specialType)}}},
                          {"info",
                           {{"categoryType", enumeration(kLayerCategoryType, info.categoryType)},
                            {"layerName", info.layerName},
                            {"cutLayerName", info.cutLayerName},
                            {"colorName", info.colorName},
                            {"colorNumber", info.colorNumber},
                            {"cutColorNumber", info.cutColorNumber},
                            {"layerModifiers", modifiers(info.layerModifiers)},
                            {"cutLayerModifiers", modifiers(info.cutLayerModifiers)}}}});
    }
    // Names read back from host strings are valid UTF-8; replace guards the output anyway.
    return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace exportmap
