// Where each family's mapping values keep what the proxies hold: for every family of the
// family table, its mapping type and the fields of its key and info, in the order of the
// proxies' properties. Names, types and members come from the table; only the mapping
// model's own layout is spelled here.
#pragma once

#include <string_view>
#include <tuple>

#include <exportmap/MappingModel.h>
#include <interfaceapi/InterfaceAPI.h>

namespace exportmap {

namespace families = Tavenor::Oskera::Proxy::DB::families;

template <class Traits>
struct MappingFields;

// A family whose mapping holds its key's and info's fields itself.
template <class M, Family F>
struct FlatMapping {
    using Mapping = M;
    using KeyValue = M;
    using InfoValue = M;
    static constexpr Family kFamily = F;
    static constexpr auto kMappings = std::get<static_cast<std::size_t>(F)>(kFamilyMappings);
    static const KeyValue& key(const Mapping& m) { return m; }
    static KeyValue& key(Mapping& m) { return m; }
    static const InfoValue& info(const Mapping& m) { return m; }
    static InfoValue& info(Mapping& m) { return m; }
    static constexpr std::tuple<> kInfoLists{};
    static constexpr std::size_t kOptionalKeyFields = 0;
};

template <>
struct MappingFields<families::Font> : FlatMapping<FontMapping, Family::Font> {
    static constexpr std::tuple kKeyFields{&FontMapping::originalFontName};
    static constexpr std::tuple kInfoFields{&FontMapping::destinationFontName};
    // How lookup's usage message names the key values.
    static constexpr std::string_view kKeyUsage = "one key value: NAME";
};

template <>
struct MappingFields<families::Linetype> : FlatMapping<LinetypeMapping, Family::Linetype> {
    static constexpr std::tuple kKeyFields{&LinetypeMapping::originalLinetypeName};
    static constexpr std::tuple kInfoFields{&LinetypeMapping::destinationLinetypeName};
    static constexpr std::string_view kKeyUsage = "one key value: NAME";
};

template <>
struct MappingFields<families::Lineweight> : FlatMapping<LineweightMapping, Family::Lineweight> {
    static constexpr std::tuple kKeyFields{&LineweightMapping::originalLineweight};
    static constexpr std::tuple kInfoFields{&LineweightMapping::destinationLineweightName};
    static constexpr std::string_view kKeyUsage = "one key value: NUMBER";
};

template <>
struct MappingFields<families::Pattern> : FlatMapping<PatternMapping, Family::Pattern> {
    static constexpr std::tuple kKeyFields{&PatternMapping::originalFillPatternType,
                                           &PatternMapping::originalFillPatternName};
    static constexpr std::tuple kInfoFields{&PatternMapping::destinationPatternName};
    static constexpr std::string_view kKeyUsage = "two key values: TARGET NAME";
};

template <>
struct MappingFields<families::Layer> {
    using Mapping = LayerMapping;
    using KeyValue = LayerKeyValue;
    using InfoValue = LayerInfoValue;
    static constexpr Family kFamily = Family::Layer;
    static constexpr auto kMappings =
        std::get<static_cast<std::size_t>(Family::Layer)>(kFamilyMappings);
    static const KeyValue& key(const Mapping& m) { return m.key; }
    static KeyValue& key(Mapping& m) { return m.key; }
    static const InfoValue& info(const Mapping& m) { return m.info; }
    static InfoValue& info(Mapping& m) { return m.info; }
    static constexpr std::tuple kKeyFields{
        &LayerKeyValue::categoryName, &LayerKeyValue::subCategoryName, &LayerKeyValue::specialType};
    static constexpr std::tuple kInfoFields{
        &LayerInfoValue::categoryType, &LayerInfoValue::colorName,
        &LayerInfoValue::layerName,    &LayerInfoValue::cutLayerName,
        &LayerInfoValue::colorNumber,  &LayerInfoValue::cutColorNumber};
    static constexpr std::tuple kInfoLists{&LayerInfoValue::layerModifiers,
                                           &LayerInfoValue::cutLayerModifiers};
    // A modifier's fields, in the order of the modifier proxy's properties.
    static constexpr std::tuple kModifierFields{&LayerModifierValue::modifierType,
                                                &LayerModifierValue::separator};
    static constexpr std::string_view kKeyUsage =
        "two or three key values: CATEGORY SUBCATEGORY [SPECIAL-TYPE]";
    // Key values that lookup lets the caller leave out at the end: the special type, which
    // then keeps the key's default.
    static constexpr std::size_t kOptionalKeyFields = 1;
};

} // namespace exportmap
