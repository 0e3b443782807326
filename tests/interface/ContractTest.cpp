// The shape of the native classes that callers rely on: enumeration numbers, bases,
// allocation functions and destructors.
#include <type_traits>
#include <utility>
#include <vector>

#include <interfaceapi/interface/Interface.h>
#include <interfaceapi/utility/ReferenceableClass.h>

#include "NativeTest.h"

namespace interface_test {
namespace {

// Pins down what callers of the native classes may count on, almost entirely at compile time: a
// changed base, destructor, allocation function or size stops the build before a test can run. The
// two templates at the top are predicates, one asking whether a class has its own allocation
// function and one testing a list of types at once, and the assertions below apply them. Only the
// enumeration numbers are compared at run time, so that a single run can report each mismatch.
template <class T>
concept HasClassNew = requires {
    T::operator new(sizeof(T));
};

// The fold joins one test per type with &&, so a single type whose destructor may throw makes the
// whole constant false. An empty list would give true.
template <class... T>
constexpr bool allNothrowDestructible = (std::is_nothrow_destructible_v<T> && ...);

// A destructor that throws while another exception unwinds the stack ends the program, and the
// failure tests destroy these objects during unwinding.
static_assert(allNothrowDestructible<
              ExportFontKey, ExportFontInfo, ExportFontTable, ExportFontTableIterator,
              ExportLinetypeKey, ExportLinetypeInfo, ExportLinetypeTable,
              ExportLinetypeTableIterator, ExportLineweightKey, ExportLineweightInfo,
              ExportLineweightTable, ExportLineweightTableIterator, ExportPatternKey,
              ExportPatternInfo, ExportPatternTable, ExportPatternTableIterator, ExportLayerKey,
              ExportLayerInfo, ExportLayerTable, ExportLayerTableIterator, LayerModifier>);

// The simple families are AObjects, their tables referenceable; the layer family is neither.
static_assert(std::is_base_of_v<AObject, ExportFontKey> &&
              std::is_base_of_v<AObject, ExportPatternInfo> &&
              std::is_base_of_v<AObject, ExportLineweightTable> &&
              std::has_virtual_destructor_v<ExportLinetypeKey>);
// The layer table is left out on purpose, since the next assertion holds it to the opposite.
static_assert(std::is_base_of_v<ReferenceableClass, ExportFontTable> &&
              std::is_base_of_v<ReferenceableClass, ExportLinetypeTable> &&
              std::is_base_of_v<ReferenceableClass, ExportLineweightTable> &&
              std::is_base_of_v<ReferenceableClass, ExportPatternTable>);
// is_base_of also sees private bases, so these negations rule out inheritance of whatever access.
static_assert(!std::is_base_of_v<AObject, ExportLayerKey> &&
              !std::is_base_of_v<AObject, ExportLayerInfo> &&
              !std::is_base_of_v<AObject, LayerModifier> &&
              !std::is_base_of_v<AObject, ExportLayerTable> &&
              !std::is_base_of_v<ReferenceableClass, ExportLayerTable> &&
              !std::is_base_of_v<AObject, ExportFontTableIterator>);

// Class-level allocation for keys, infos, modifiers and tables; iterators use the global one.
static_assert(HasClassNew<ExportFontKey> && HasClassNew<ExportPatternTable> &&
              HasClassNew<LayerModifier> && HasClassNew<ExportLayerInfo> &&
              HasClassNew<ExportLayerTable> && HasClassPlacementNew<LayerModifier> &&
              HasClassPlacementNew<ExportLayerKey>);
// T::operator new is looked up in the class and its bases only. The global function does not
// satisfy the concept, and its absence there gives false instead of a compile error.
static_assert(!HasClassNew<ExportFontTableIterator> && !HasClassNew<ExportLayerTableIterator>);

// Modifiers move as raw bytes inside arrays: nothing in them but the type and one string.
static_assert(sizeof(LayerModifier) == 2 * sizeof(void*));

// An enumerator inserted in the middle without a number of its own would shift those after it: one
// put between Level (6) and PhaseCreated (7) would take 7 itself.
TEST(ContractTest, EnumerationsHaveTheirExactNumbers) {
    // The numbering is not uniform. SpecialType goes from -1 straight to 1, while
    // LayerCategoryType goes from -1 to 0.
    const std::vector<std::pair<int32_t, int32_t>> numbers = {
        {FillPatternTarget::Drafting, 0},
        {FillPatternTarget::Model, 1},
        {ModifierType::UnknownType, -1},
        {ModifierType::Category, 0},
        {ModifierType::Custom1, 1},
        {ModifierType::Custom2, 2},
        {ModifierType::Custom3, 3},
        {ModifierType::FireRating, 4},
        {ModifierType::Function, 5},
        {ModifierType::Level, 6},
        {ModifierType::PhaseCreated, 7},
        {ModifierType::PhaseDemolished, 8},
        {ModifierType::PhaseStatus, 9},
        {ModifierType::StructuralMaterialType, 10},
        {ModifierType::StructuralUsage, 11},
        {ModifierType::SystemName, 12},
        {ModifierType::SystemType, 13},
        {ModifierType::Underlay, 14},
        {ModifierType::ViewType, 15},
        {ModifierType::Workset, 16},
        {ModifierType::AnalyzesAs, 17},
        {ModifierType::SystemClassification, 18},
        {ModifierType::DomainType, 19},
        {ModifierType::FabricationService, 20},
        {SpecialType::Default, -1},
        {SpecialType::InteriorWall, 1},
        {SpecialType::ExteriorWall, 2},
        {SpecialType::FoundationWall, 3},
        {SpecialType::RetainingWall, 4},
        {LayerCategoryType::Unsorted, -1},
        {LayerCategoryType::Model, 0},
        {LayerCategoryType::Annotation, 1},
        {LayerCategoryType::AnalyticalModel, 2},
        {LayerCategoryType::Imported, 3},
        {LayerCategoryType::Modifier, 4},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, and the index finds the row: a ModifierType
    // number n is entry n + 3, so Level (6) is entry 9.
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(numbers[i].first, numbers[i].second) << "entry " << i;
    }
    // Four bytes match the int32_t used above, so the numbers pass through it without being cut or
    // widened.
    static_assert(sizeof(ModifierType::Enum) == 4 && sizeof(SpecialType::Enum) == 4 &&
                  sizeof(LayerCategoryType::Enum) == 4 && sizeof(FillPatternTarget::Enum) == 4);
}

} // namespace
} // namespace interface_test
