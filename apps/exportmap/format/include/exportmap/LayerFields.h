// The fields of a layer info as the file format names them, each once: the reader and the
// writer take them from here, and so does every tool output that lists a layer info.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <exportmap/MappingModel.h>

namespace exportmap {

// What a layer field's value is, which says how it is read and written.
enum class LayerFieldKind { Name, Number, CategoryType, Modifiers };

// One field of a layer info: its name in files, what messages call its value, and where the
// layer info value keeps it (the member for its kind).
struct LayerField {
    std::string_view name;
    std::string_view description;
    LayerFieldKind kind;
    std::string LayerInfoValue::*text = nullptr;
    std::int32_t LayerInfoValue::*number = nullptr;
    std::vector<LayerModifierValue> LayerInfoValue::*modifiers = nullptr;
};

constexpr LayerField nameField(std::string_view name, std::string_view description,
                               std::string LayerInfoValue::*member) {
    return {name, description, LayerFieldKind::Name, member};
}
constexpr LayerField numberField(std::string_view name, std::string_view description,
                                 std::int32_t LayerInfoValue::*member) {
    return {name, description, LayerFieldKind::Number, nullptr, member};
}

// The fields in the order the writer writes them; the reader takes them in any order.
inline constexpr LayerField kLayerFields[] = {
    nameField("layer", "the layer name", &LayerInfoValue::layerName),
    nameField("cut-layer", "the cut-layer name", &LayerInfoValue::cutLayerName),
    nameField("color-name", "the colour name", &LayerInfoValue::colorName),
    numberField("color", "the colour number", &LayerInfoValue::colorNumber),
    numberField("cut-color", "the cut colour number", &LayerInfoValue::cutColorNumber),
    {"category-type", "the category type", LayerFieldKind::CategoryType, nullptr,
     &LayerInfoValue::categoryType},
    {"modifiers", "the layer's modifiers", LayerFieldKind::Modifiers, nullptr, nullptr,
     &LayerInfoValue::layerModifiers},
    {"cut-modifiers", "the cut layer's modifiers", LayerFieldKind::Modifiers, nullptr, nullptr,
     &LayerInfoValue::cutLayerModifiers},
};

} // namespace exportmap
