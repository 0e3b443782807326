// The element operations of LayerModifier arrays, and the layout facts their relocation needs.
#pragma once

#include <cstdint>
#include <type_traits>

#include <interfaceapi/interface/ExportLayerTable.h>
#include <interfaceapi/utility/AString.h>
#include <interfaceapi/utility/ArrOperations.h>

#include "API/OskeraAPIFoundation/Source/InternalAPIProxyTypeTags.h"

namespace Tavenor::Oskera::Proxy::DB::detail {

// A list of modifier proxies becomes an Arr<LayerModifier> of copies (SetLayerModifiers,
// SetCutLayerModifiers). The array library runs three element operations on it:
// CopyConstructOper<LayerModifier> appends each copy through the class's placement new,
// DestructOper<LayerModifier> destroys the copies with the array, and
// RelocateOper<LayerModifier> moves the elements whenever the storage grows, as raw bytes
// (memmove), with no constructor or destructor run for the move. That is only sound while a
// modifier holds nothing that points into itself or is registered by address. Checked here:
namespace layer_modifier_layout {

// What a LayerModifier consists of: its modifier type and its separator. Its bases
// (instance counting, class allocation, copy()) hold no data.
struct Shape {
    ModifierType::Enum type;
    AString separator;
};

// The type is a plain 32-bit enumeration.
static_assert(std::is_trivially_copyable_v<ModifierType::Enum> &&
              sizeof(ModifierType::Enum) == sizeof(std::int32_t));
// The separator is one pointer to its heap block, with no small-string buffer that could
// point back into the string, and no virtual table.
static_assert(sizeof(AString) == sizeof(void*) && std::is_standard_layout_v<AString> &&
              !std::is_polymorphic_v<AString>);
// The modifier adds nothing to those two: no virtual table, no hidden pointer, and no member
// beyond what fits in the padding after the type (the class's own header promises bitwise
// relocation for whatever it adds). A larger LayerModifier stops the build here.
static_assert(sizeof(LayerModifier) == sizeof(Shape) && alignof(LayerModifier) == alignof(Shape));
static_assert(!std::is_polymorphic_v<LayerModifier> && std::is_standard_layout_v<LayerModifier>);
// A relocated element's old bytes are simply abandoned, never destroyed; the one destruction
// of each element, by DestructOper, never throws.
static_assert(std::is_nothrow_destructible_v<LayerModifier>);

} // namespace layer_modifier_layout

template <>
struct bitwise_relocatable<::LayerModifier> : std::true_type {};

} // namespace Tavenor::Oskera::Proxy::DB::detail
