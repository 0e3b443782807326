// The enumerations of the export mapping classes; the numbers are part of the interface.
#pragma once

#include <cstdint>

// Target kind of a fill pattern in a pattern key.
struct FillPatternTarget {
    enum Enum : int32_t {
        Drafting = 0,
        Model = 1,
    };
};

// Kind of item that a layer modifier stands for.
struct ModifierType {
    enum Enum : int32_t {
        UnknownType = -1,
        Category = 0,
        Custom1 = 1,
        Custom2 = 2,
        Custom3 = 3,
        FireRating = 4,
        Function = 5,
        Level = 6,
        PhaseCreated = 7,
        PhaseDemolished = 8,
        PhaseStatus = 9,
        StructuralMaterialType = 10,
        StructuralUsage = 11,
        SystemName = 12,
        SystemType = 13,
        Underlay = 14,
        ViewType = 15,
        Workset = 16,
        AnalyzesAs = 17,
        SystemClassification = 18,
        DomainType = 19,
        FabricationService = 20,
    };
};

// Special type that splits one category/subcategory layer key further. No member is 0.
struct SpecialType {
    enum Enum : int32_t {
        Default = -1,
        InteriorWall = 1,
        ExteriorWall = 2,
        FoundationWall = 3,
        RetainingWall = 4,
    };
};

// Kind of category a layer info belongs to.
struct LayerCategoryType {
    enum Enum : int32_t {
        Unsorted = -1,
        Model = 0,
        Annotation = 1,
        AnalyticalModel = 2,
        Imported = 3,
        Modifier = 4,
    };
};
