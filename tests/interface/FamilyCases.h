// One description per table family, so the table and iterator suites run over all five.
#pragma once

#include <array>
#include <string>

#include <interfaceapi/interface/Interface.h>

#include "NativeTest.h"

namespace interface_test {

// Each family gives: keys by rank (rank order = key order), infos carrying a text, and the
// family's named lookup and iterator getter.
struct FontFamilyCase {
    // GetName returns this text for the test names, so it must differ between families and hold
    // only characters that are valid there.
    static constexpr const char* kName = "Font";
    using Key = ExportFontKey;
    using Info = ExportFontInfo;
    using Table = ExportFontTable;
    using Iterator = ExportFontTableIterator;

    // The keys share the prefix and differ in the last unit alone, so that unit decides the order:
    // rank 0 gives "Font A" and rank 2 gives "Font C".
    static Key key(int rank) { return Key(str(std::u16string(u"Font ") + rankUnit(rank))); }
    // The text is the mark by which a suite recognises a mapping again; infoText reads back what
    // is put in here.
    static Info info(std::u16string_view destination) { return Info(str(destination)); }
    static std::u16string infoText(const Info& info) { return text(info.getDestinationFontName()); }
    // Changes an info in place, which lets a test show that a copy handed out by a table or
    // iterator is detached from the stored one.
    static void setInfoText(Info& info, std::u16string_view destination) {
        info.setDestinationFontName(str(destination));
    }
    // No rank gives this name, so a changed key cannot match one made by key().
    static void changeKey(Key& key) { key.setOriginalFontName(str(u"changed")); }
    // The result is to be taken into an Owner, as the suites do with the other returned objects.
    static OwnerReturn<Info> lookup(const Table& table, const Key& key) {
        return table.getExportFontInfo(key);
    }
    // The iterator comes back by value but stays tied to the table: changing or destroying the
    // table makes its later use fail.
    static Iterator iterate(const Table& table) { return table.getExportFontTableIterator(); }
    // Adding an int to a char16_t gives an int, hence the cast. Rank 4 gives 'E'; ranks 0 to 25
    // stay within the letters.
    static char16_t rankUnit(int rank) { return static_cast<char16_t>(u'A' + rank); }
};

// Offers the same names as the font family, which is all that ties the families together: the
// suites are templates and there is no common base.
struct LinetypeFamilyCase {
    static constexpr const char* kName = "Linetype";
    using Key = ExportLinetypeKey;
    using Info = ExportLinetypeInfo;
    using Table = ExportLinetypeTable;
    using Iterator = ExportLinetypeTableIterator;

    // One code unit carries the rank, so rank 5 gives "Dash5". Decimal text would break the rank
    // order from 10 on, because "Dash10" sorts before "Dash2".
    static Key key(int rank) {
        return Key(str(std::u16string(u"Dash") + static_cast<char16_t>(u'0' + rank)));
    }
    static Info info(std::u16string_view destination) { return Info(str(destination)); }
    static std::u16string infoText(const Info& info) {
        return text(info.getDestinationLinetypeName());
    }
    static void setInfoText(Info& info, std::u16string_view destination) {
        info.setDestinationLinetypeName(str(destination));
    }
    static void changeKey(Key& key) { key.setOriginalLinetypeName(str(u"changed")); }
    static OwnerReturn<Info> lookup(const Table& table, const Key& key) {
        return table.getExportLinetypeInfo(key);
    }
    static Iterator iterate(const Table& table) { return table.getExportLinetypeTableIterator(); }
};

// Ranks 0 to 5 give -20, -13, -6, 1, 8 and 15, so the sign changes between ranks 2 and 3. Compared
// as text, "-13" would come before "-20" and the rank order would fail.
struct LineweightFamilyCase {
    static constexpr const char* kName = "Lineweight";
    using Key = ExportLineweightKey;
    using Info = ExportLineweightInfo;
    using Table = ExportLineweightTable;
    using Iterator = ExportLineweightTableIterator;

    // Negative numbers first: keys order by number, not by text.
    static Key key(int rank) { return Key(static_cast<int32_t>(rank * 7 - 20)); }
    static Info info(std::u16string_view destination) { return Info(str(destination)); }
    static std::u16string infoText(const Info& info) {
        return text(info.getDestinationLineweightName());
    }
    static void setInfoText(Info& info, std::u16string_view destination) {
        info.setDestinationLineweightName(str(destination));
    }
    // No rank gives 999, since 999 + 20 is not a multiple of 7.
    static void changeKey(Key& key) { key.setOriginalLineweight(999); }
    static OwnerReturn<Info> lookup(const Table& table, const Key& key) {
        return table.getExportLineweightInfo(key);
    }
    static Iterator iterate(const Table& table) { return table.getExportLineweightTableIterator(); }
};

// The only family here whose key starts with an enumeration, so its ranks have to cross from one
// target to the other to test the order.
struct PatternFamilyCase {
    static constexpr const char* kName = "Pattern";
    using Key = ExportPatternKey;
    using Info = ExportPatternInfo;
    using Table = ExportPatternTable;
    using Iterator = ExportPatternTableIterator;

    // Target first, then name: every drafting key precedes every model key.
    static Key key(int rank) {
        // The model keys have the smaller names, yet come last.
        if (rank < 3) {
            // Ranks 0, 1 and 2 become the drafting patterns M, N and O.
            return Key(FillPatternTarget::Drafting,
                       str(std::u16string(1, static_cast<char16_t>(u'M' + rank))));
        }
        // Ranks 3, 4 and 5 become the model patterns A, B and C. An order that looked at the name
        // alone would put rank 3 before rank 0.
        return Key(FillPatternTarget::Model,
                   str(std::u16string(1, static_cast<char16_t>(u'A' + (rank - 3)))));
    }
    static Info info(std::u16string_view destination) { return Info(str(destination)); }
    static std::u16string infoText(const Info& info) {
        return text(info.getDestinationPatternName());
    }
    static void setInfoText(Info& info, std::u16string_view destination) {
        info.setDestinationPatternName(str(destination));
    }
    // Only the name changes. The target stays, so the key remains in the same target group.
    static void changeKey(Key& key) { key.setOriginalFillPatternName(str(u"changed")); }
    static OwnerReturn<Info> lookup(const Table& table, const Key& key) {
        return table.getExportPatternInfo(key);
    }
    static Iterator iterate(const Table& table) { return table.getExportPatternTableIterator(); }
};

// The ranks come from fixed columns here, so this family limits the suites to ranks 0 to 5.
struct LayerFamilyCase {
    static constexpr const char* kName = "Layer";
    using Key = ExportLayerKey;
    using Info = ExportLayerInfo;
    using Table = ExportLayerTable;
    using Iterator = ExportLayerTableIterator;

    // Category, then subcategory, then special type.
    static Key key(int rank) {
        // The three arrays are read by column: rank 2 is Doors, Frame, ExteriorWall. A new rank
        // needs an entry in each of them, at the place where its key sorts.
        static constexpr std::array<const char16_t*, 6> kCategories = {
            u"Doors", u"Doors", u"Doors", u"Doors", u"Walls", u"Windows"};
        // Rank 0 has the empty subcategory and RetainingWall (4), yet precedes rank 1 with Frame
        // and Default (-1): the subcategory outweighs the special type.
        static constexpr std::array<const char16_t*, 6> kSubCategories = {
            u"", u"Frame", u"Frame", u"Panel", u"", u""};
        // Ranks 1 and 2 differ in this column alone, -1 before 2, so the special type has to
        // decide between them.
        static constexpr std::array<SpecialType::Enum, 6> kSpecial = {
            SpecialType::RetainingWall, SpecialType::Default,      SpecialType::ExteriorWall,
            SpecialType::Default,       SpecialType::InteriorWall, SpecialType::Default};
        // A negative rank turns into a huge index here, which at() then rejects.
        const auto i = static_cast<std::size_t>(rank);
        // at() throws std::out_of_range for a rank above 5, where [] would read past the array.
        return Key(str(kCategories.at(i)), str(kSubCategories.at(i)), kSpecial.at(i));
    }
    // The name goes in through the setter after default construction, and infoText reads only that
    // name back.
    static Info info(std::u16string_view layerName) {
        Info info;
        info.setLayerName(str(layerName));
        return info;
    }
    static std::u16string infoText(const Info& info) { return text(info.getLayerName()); }
    static void setInfoText(Info& info, std::u16string_view layerName) {
        info.setLayerName(str(layerName));
    }
    // The category is compared first, and lower-case "changed" sorts after Doors, Walls and
    // Windows, so the changed key lies behind all ranks.
    static void changeKey(Key& key) { key.setCategoryName(str(u"changed")); }
    static OwnerReturn<Info> lookup(const Table& table, const Key& key) {
        return table.getExportLayerInfo(key);
    }
    static Iterator iterate(const Table& table) { return table.getExportLayerTableIterator(); }
};

// Uses only operator<, the same relation that orders the tables, so keys need no operator==. Two
// keys are the same when neither comes first.
template <class Family>
bool sameKey(const typename Family::Key& a, const typename Family::Key& b) {
    return !(a < b) && !(b < a);
}

using AllFamilies = ::testing::Types<FontFamilyCase, LinetypeFamilyCase, LineweightFamilyCase,
                                     PatternFamilyCase, LayerFamilyCase>;

// Names the families in test names.
struct FamilyName {
    // The test framework passes the index of the type in the list; it is ignored because kName
    // already tells the families apart.
    template <class Family>
    static std::string GetName(int) {
        return Family::kName;
    }
};

} // namespace interface_test
