// The layer family's modifier, key and info as value classes of the model, and the layer
// info's two modifier lists.
#pragma once

#include "ArgumentNames.h"
#include "SimpleFamilies.h"
#include "ValuePool.h"

namespace fuzz {

// Describes the modifier, key and info proxies to the model as ordered fields with functions that
// build, read and write them, then exercises the layer info's two modifier lists. LayerLists::step
// draws an info, a list and an operation from the fuzz input, predicts the Outcome, runs the proxy
// call and updates info.lists only when success was predicted and seen. It then reads both lists
// of a live info back and compares them. LayerTables folds an info's fields and its encoded lists
// into one Value, so that whole infos can be compared.
inline const ValueClass<DB::LayerModifierProxy>& layerModifierClass() {
    using P = DB::LayerModifierProxy;
    // Position ties the parts together: in the argument names, the starting values, the reader and
    // the writer's index, 0 is the type and 1 the separator. The flag before a name is true for a
    // string and false for a number.
    static const ValueClass<P> cls{
        "LayerModifierProxy",
        {{false, "modifierType"}, {true, "separator"}},
        [](const std::vector<Argument>& args) {
            return host::gcnew<P>(static_cast<DB::ModifierTypeProxy>(args[0].number),
                                  hostString(args[1]));
        },
        {std::int32_t{-1}, std::u16string()},
        [](const P& p) {
            // The enum is stored as std::int32_t, the same alternative as the starting -1. Fields
            // holding different alternatives compare unequal even when the numbers match.
            return Value{static_cast<std::int32_t>(p.ModifierType()), read(p.Separator())};
        },
        [](const P& p, std::size_t index, const Argument& a) {
            if (index == 0) {
                p.ModifierType(static_cast<DB::ModifierTypeProxy>(a.number));
            } else {
                p.Separator(hostString(a));
            }
        }};
    return cls;
}

inline const ValueClass<DB::ExportLayerKeyProxy>& layerKeyClass() {
    using P = DB::ExportLayerKeyProxy;
    // The third argument is called num, yet it carries the special type: it is cast to
    // SpecialTypeProxy here and goes through SpecialType() in the reader and the writer.
    static const ValueClass<P> cls{
        "ExportLayerKeyProxy",
        {{true, "categoryName"}, {true, "subCategoryName"}, {false, "num"}},
        [](const std::vector<Argument>& args) {
            return host::gcnew<P>(hostString(args[0]), hostString(args[1]),
                                  static_cast<DB::SpecialTypeProxy>(args[2].number));
        },
        {std::u16string(), std::u16string(), std::int32_t{-1}},
        [](const P& p) {
            return Value{read(p.CategoryName()), read(p.SubCategoryName()),
                         static_cast<std::int32_t>(p.SpecialType())};
        },
        [](const P& p, std::size_t index, const Argument& a) {
            if (index == 0) {
                p.CategoryName(hostString(a));
            } else if (index == 1) {
                p.SubCategoryName(hostString(a));
            } else {
                p.SpecialType(static_cast<DB::SpecialTypeProxy>(a.number));
            }
        }};
    return cls;
}

inline const ValueClass<DB::ExportLayerInfoProxy>& layerInfoClass() {
    using P = DB::ExportLayerInfoProxy;
    // The empty initializer takes the place of the constructor function, so the fields are reached
    // through the setters alone. The starting state is category -1, three empty names and two zero
    // colour numbers, in the order of the argument names.
    static const ValueClass<P> cls{"ExportLayerInfoProxy",
                                   {{false, "categoryType"},
                                    {true, "colorName"},
                                    {true, "layerName"},
                                    {true, "cutLayerName"},
                                    {false, "colorNumber"},
                                    {false, "cutColorNumber"}},
                                   {}, // only the default constructor
                                   {std::int32_t{-1}, std::u16string(), std::u16string(),
                                    std::u16string(), std::int32_t{0}, std::int32_t{0}},
                                   [](const P& p) {
                                       // These six entries must keep the order of the switch
                                       // below: writing index 3 sets the cut layer name, which has
                                       // to come back as entry 3. The modifier lists are not among
                                       // them; LayerTables appends those.
                                       return Value{static_cast<std::int32_t>(p.CategoryType()),
                                                    read(p.ColorName()),
                                                    read(p.LayerName()),
                                                    read(p.CutLayerName()),
                                                    p.ColorNumber(),
                                                    p.CutColorNumber()};
                                   },
                                   [](const P& p, std::size_t index, const Argument& a) {
                                       switch (index) {
                                       case 0:
                                           p.CategoryType(
                                               static_cast<DB::LayerCategoryTypeProxy>(a.number));
                                           break;
                                       case 1:
                                           p.ColorName(hostString(a));
                                           break;
                                       case 2:
                                           p.LayerName(hostString(a));
                                           break;
                                       case 3:
                                           p.CutLayerName(hostString(a));
                                           break;
                                       case 4:
                                           p.ColorNumber(a.number);
                                           break;
                                       // Stands for index 5, the last of the six fields.
                                       default:
                                           p.CutColorNumber(a.number);
                                           break;
                                       }
                                   },
                                   2};
    return cls;
}

// The layer info's modifier lists (0: layer, 1: cut layer) over the info and modifier pools.
class LayerLists {
public:
    using Info = DB::ExportLayerInfoProxy;
    using Modifier = DB::LayerModifierProxy;

    // Only references are kept, so both pools must outlive this object.
    LayerLists(ValuePool<Info>& infos, ValuePool<Modifier>& modifiers)
        : m_infos(infos)
        , m_modifiers(modifiers) {}

    void step(FuzzInput& input) {
        ModelSlot<Info>& info = m_infos.slot(input);
        // Picks the list for the whole step: 0 for layer modifiers, 1 for cut layer modifiers. The
        // same number selects the row of names, the proxy method and the entry of info.lists.
        const std::size_t list = input.below(2);
        // Columns follow the case numbers of the switch, so names[1][4] is SetCutLayerModifiers.
        // The name goes into the argument name that an expected error must carry.
        const char16_t* const names[2][5] = {
            {u"AddLayerModifier", u"RemoveLayerModifier", u"ClearLayerModifiers",
             u"GetLayerModifiers", u"SetLayerModifiers"},
            {u"AddCutLayerModifier", u"RemoveCutLayerModifier", u"ClearCutLayerModifiers",
             u"GetCutLayerModifiers", u"SetCutLayerModifiers"}};
        switch (input.below(5)) {
        case 0: { // Add
            ModelSlot<Modifier>& m = m_modifiers.slot(input);
            // The prediction combines the state of the info with that of the modifier, since
            // either can make the call fail.
            const Outcome expected = withArgument(
                info, ValuePool<Modifier>::argumentCheck(
                          m, argumentName(u"ExportLayerInfoProxy", names[list][0], 0).c_str()));
            expectOutcome("AddLayerModifier", outcomeOf([&] {
                              list == 0 ? info.proxy.AddLayerModifier(m.proxy)
                                        : info.proxy.AddCutLayerModifier(m.proxy);
                          }),
                          expected);
            // expectOutcome aborts on a mismatch, so here the proxy is known to have returned. The
            // model stores a copy of the value: changing the modifier later must not change the
            // list, and adding it twice gives two entries.
            if (expected == Outcome::returned()) {
                info.lists[list].push_back(m.value);
            }
            break;
        }
        case 1: { // Remove: the first equal modifier, if any
            ModelSlot<Modifier>& m = m_modifiers.slot(input);
            const Outcome expected = withArgument(
                info, ValuePool<Modifier>::argumentCheck(
                          m, argumentName(u"ExportLayerInfoProxy", names[list][1], 0).c_str()));
            expectOutcome("RemoveLayerModifier", outcomeOf([&] {
                              list == 0 ? info.proxy.RemoveLayerModifier(m.proxy)
                                        : info.proxy.RemoveCutLayerModifier(m.proxy);
                          }),
                          expected);
            if (expected == Outcome::returned()) {
                // Only the first match goes: removing A from A, B, A leaves B, A. With no match
                // the list stays as it is, and the call is still expected to return.
                auto& held = info.lists[list];
                if (const auto it = std::find(held.begin(), held.end(), m.value);
                    it != held.end()) {
                    held.erase(it);
                }
            }
            break;
        }
        case 2: // Clear
            expectOutcome("ClearLayerModifiers", outcomeOf([&] {
                              list == 0 ? info.proxy.ClearLayerModifiers()
                                        : info.proxy.ClearCutLayerModifiers();
                          }),
                          m_infos.targetCheck(info));
            // There is no argument to refuse, so the state of the info alone decides whether the
            // list was emptied.
            if (info.state == SlotState::Live) {
                info.lists[list].clear();
            }
            break;
        case 3: // Get
            // readBack runs inside outcomeOf, so an error from the getter becomes an Outcome to
            // compare, while differing contents end the run directly.
            expectOutcome("GetLayerModifiers", outcomeOf([&] { readBack(info, list, input); }),
                          m_infos.targetCheck(info));
            break;
        default: { // Set: a list of modifiers, or null; with null or disposed entries
            host::List<Modifier> given = nullptr;
            std::vector<Value> values;
            // Holds the error of the first bad entry. It stays at returned for an empty list or
            // one with only usable entries.
            Outcome refused = Outcome::returned();
            const std::string listName = argumentName(u"ExportLayerInfoProxy", names[list][4], 0);
            if (input.below(8) == 0) {
                refused = Outcome::argumentNull(listName);
            } else {
                // Gives zero to three entries. The same slot may be drawn more than once, which
                // puts duplicates in the list.
                const std::size_t count = input.below(4);
                given = host::gcnew<host::List<Modifier>>(static_cast<std::int32_t>(count));
                for (std::size_t i = 0; i < count; ++i) {
                    ModelSlot<Modifier>& m = m_modifiers.slot(input);
                    given.Add(m.proxy);
                    values.push_back(m.value);
                    // Later entries are still added but no longer change the prediction: with
                    // live, disposed, null, the disposed entry decides. A bad entry is reported
                    // under the name of the list argument, as a null list is.
                    if (refused == Outcome::returned()) {
                        refused = ValuePool<Modifier>::argumentCheck(m, listName.c_str());
                    }
                }
            }
            const Outcome expected = withArgument(info, refused);
            expectOutcome("SetLayerModifiers", outcomeOf([&] {
                              list == 0 ? info.proxy.SetLayerModifiers(given)
                                        : info.proxy.SetCutLayerModifiers(given);
                          }),
                          expected);
            if (expected == Outcome::returned()) {
                // Replaces the old contents instead of appending, so an empty list given here
                // clears the model's list.
                info.lists[list] = values;
            }
            break;
        }
        }
        // Both lists are read after each operation on a live info, also after a refused one, so a
        // change that leaks into the other list or a partly applied Set shows up at once.
        if (info.state == SlotState::Live) {
            expectOutcome("reading the lists back", outcomeOf([&] {
                              readBack(info, 0, input);
                              readBack(info, 1, input);
                          }),
                          Outcome::returned());
        }
    }

private:
    // The instance check, the argument, then the target.
    Outcome withArgument(const ModelSlot<Info>& info, const Outcome& argument) const {
        // A call through a null info fails before its argument is looked at, so this test must
        // come first.
        if (info.state == SlotState::Null) {
            return m_infos.targetCheck(info);
        }
        // A bad argument outranks a disposed info: with both, the argument's error is the one
        // expected.
        if (!(argument == Outcome::returned())) {
            return argument;
        }
        return m_infos.targetCheck(info);
    }

    // Fetches one list through the proxy and compares it with the model by length, order and
    // value. It may throw, so callers wrap it in outcomeOf.
    void readBack(const ModelSlot<Info>& info, std::size_t list, FuzzInput& input) {
        const host::IList<Modifier> read =
            list == 0 ? info.proxy.GetLayerModifiers() : info.proxy.GetCutLayerModifiers();
        std::vector<Value> values;
        for (std::int32_t i = 0; i < read.Count(); ++i) {
            values.push_back(layerModifierClass().get(read[i]));
            // The value was taken just above, before the modifier can be disposed. Disposing some
            // of the returned modifiers tests that the info's own list does not depend on them: a
            // later read must still match.
            if (input.flag()) {
                read[i].Dispose();
            }
        }
        // The model's list counts only for a live info; for other states the caller judges the
        // outcome instead.
        if (info.state == SlotState::Live && values != info.lists[list]) {
            disagree(std::string("ExportLayerInfoProxy list ") + std::to_string(list) +
                     " differs from the model");
        }
    }

    ValuePool<Info>& m_infos;
    ValuePool<Modifier>& m_modifiers;
};

} // namespace fuzz

namespace fuzz {

// A list of modifier values as one string field, so a layer info's whole state is a Value.
inline std::u16string encodeModifiers(const std::vector<Value>& modifiers) {
    // Each modifier becomes two units of type, one of length, then the separator. Type -1 with
    // separator "ab" gives FFFF, FFFF, 0002, a, b. The length marks where the next modifier
    // starts, so different lists do not run together into the same string.
    std::u16string encoded;
    for (const Value& modifier : modifiers) {
        // The unsigned cast keeps the bits of a negative type, so the shift and mask below split
        // it into clean halves.
        const auto type = static_cast<std::uint32_t>(std::get<std::int32_t>(modifier[0]));
        const std::u16string& separator = std::get<std::u16string>(modifier[1]);
        encoded += static_cast<char16_t>(type >> 16);
        encoded += static_cast<char16_t>(type & 0xFFFFU);
        encoded += static_cast<char16_t>(separator.size());
        encoded += separator;
    }
    return encoded;
}

// Keeps the list's order, which the encoding depends on, and leaves the returned modifiers
// undisposed, unlike LayerLists::readBack.
inline std::vector<Value> readModifiers(const host::IList<DB::LayerModifierProxy>& list) {
    std::vector<Value> values;
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        values.push_back(layerModifierClass().get(list[i]));
    }
    return values;
}

// The layer table: owned only, no document tables; its infos' state includes both lists.
struct LayerTables {
    using Table = DB::ExportLayerTableProxy;
    using Iterator = DB::ExportLayerTableIteratorProxy;
    using Key = DB::ExportLayerKeyProxy;
    using Info = DB::ExportLayerInfoProxy;
    using NativeTable = ExportLayerTable;
    static constexpr bool kHasDocumentTables = false;
    static constexpr std::u16string_view kTable = u"ExportLayerTableProxy";
    static constexpr std::u16string_view kIterator = u"ExportLayerTableIteratorProxy";
    static constexpr std::u16string_view kLookup = u"GetExportLayerInfo";
    static const ValueClass<Key>& keyClass() { return layerKeyClass(); }
    // The expected state, built from the model alone. It must have the same layout as readInfo:
    // six fields, then the layer list at 6 and the cut layer list at 7.
    static Value infoState(const ModelSlot<Info>& info) {
        // A copy, so the appended lists do not end up in the slot's own six fields.
        Value state = info.value;
        state.emplace_back(encodeModifiers(info.lists[0]));
        state.emplace_back(encodeModifiers(info.lists[1]));
        return state;
    }
    // The actual state, read from the proxy in the layout of infoState. Swapping the two appended
    // lists in just one of these methods would make equal infos compare as different.
    static Value readInfo(const Info& info) {
        Value state = layerInfoClass().get(info);
        state.emplace_back(encodeModifiers(readModifiers(info.GetLayerModifiers())));
        state.emplace_back(encodeModifiers(readModifiers(info.GetCutLayerModifiers())));
        return state;
    }
    static Info lookup(const Table& t, const Key& k) { return t.GetExportLayerInfo(k); }
    static Iterator iterator(const Table& t) { return t.GetLayerTableIterator(); }
};

} // namespace fuzz
