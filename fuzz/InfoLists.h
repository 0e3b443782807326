// The lists an info holds besides its fields, modelled as lists: add, remove (the first equal
// element), clear, read, and set from host lists that may be null or hold null or disposed
// elements.
#pragma once

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "ArgumentNames.h"
#include "ValueClasses.h"
#include "ValuePool.h"

namespace fuzz {

// The lists an info holds besides its fields (a layer info's modifier lists, in the family
// table's order), over the info pool and the pool of their elements.
template <class Info>
class InfoLists {
public:
    // Each entry carries the member pointers and names for one list's add, remove, clear, get and
    // set, so a single operate serves them all. The element type comes from the first entry, and
    // operate asserts that the others share it.
    static constexpr auto& kLists = families::Class<Info>::kLists;
    static constexpr std::size_t kCount = kSize<decltype(kLists)>;
    using Element = typename std::tuple_element_t<0, std::remove_cvref_t<decltype(kLists)>>::Type;

    // Only references are kept, so both pools must outlive this object.
    InfoLists(ValuePool<Info>& infos, ValuePool<Element>& elements)
        : m_infos(infos)
        , m_elements(elements) {}

    // Performs one chosen operation on one list, then reads back every list of a live info, so a
    // change that strayed into a neighbouring list is noticed as well.
    void step(FuzzInput& input) {
        ModelSlot<Info>& info = m_infos.slot(input);
        const std::size_t list = input.below(kCount);
        // std::get needs an index known at compile time, but the choice is made at run time. So
        // all indexes are visited and the one equal to list, which is below kCount, acts.
        forEachIndex<kCount>([&](auto i) {
            if (i == list) {
                operate(info, i, std::get<i>(kLists), input);
            }
        });
        if (info.state == SlotState::Live) {
            expectOutcome("reading the lists back", outcomeOf([&] {
                              forEachIndex<kCount>(
                                  [&](auto i) { readBack(info, i, std::get<i>(kLists), input); });
                          }),
                          Outcome::returned());
        }
    }

private:
    template <class List>
    void operate(ModelSlot<Info>& info, std::size_t list, const List& member, FuzzInput& input) {
        static_assert(std::is_same_v<typename List::Type, Element>, "one element pool");
        const std::u16string_view infoClass = families::Class<Info>::kName;
        switch (input.below(5)) {
        case 0: { // Add
            ModelSlot<Element>& m = m_elements.slot(input);
            // The outcome is predicted from the model before the proxy is called, so the call
            // cannot influence what is expected of it.
            const Outcome expected =
                withArgument(info, ValuePool<Element>::argumentCheck(
                                       m, argumentName(infoClass, member.addName, 0).c_str()));
            expectOutcome(ascii(member.addName),
                          outcomeOf([&] { (info.proxy.*member.add)(m.proxy); }), expected);
            // The model changes only when the call was expected to succeed; a refused add must
            // leave the list as it was.
            if (expected == Outcome::returned()) {
                info.lists[list].push_back(m.value);
            }
            break;
        }
        case 1: { // Remove: the first equal element, if any
            ModelSlot<Element>& m = m_elements.slot(input);
            const Outcome expected =
                withArgument(info, ValuePool<Element>::argumentCheck(
                                       m, argumentName(infoClass, member.removeName, 0).c_str()));
            expectOutcome(ascii(member.removeName),
                          outcomeOf([&] { (info.proxy.*member.remove)(m.proxy); }), expected);
            if (expected == Outcome::returned()) {
                auto& held = info.lists[list];
                // Removing a from [a, b, a] leaves [b, a]. A value that is not in the list changes
                // nothing, and the call is still expected to return normally.
                if (const auto it = std::find(held.begin(), held.end(), m.value);
                    it != held.end()) {
                    held.erase(it);
                }
            }
            break;
        }
        case 2: // Clear
            expectOutcome(ascii(member.clearName), outcomeOf([&] { (info.proxy.*member.clear)(); }),
                          m_infos.targetCheck(info));
            if (info.state == SlotState::Live) {
                info.lists[list].clear();
            }
            break;
        case 3: // Get
            // The comparison with the model runs inside the call too, not only the getter.
            expectOutcome(ascii(member.getName),
                          outcomeOf([&] { readBack(info, list, member, input); }),
                          m_infos.targetCheck(info));
            break;
        default: { // Set: a list of elements, or null; with null or disposed entries
            host::List<Element> given = nullptr;
            std::vector<Value> values;
            Outcome refused = Outcome::returned();
            const std::string listName = argumentName(infoClass, member.setName, 0);
            // One choice in eight passes a null list; otherwise the list has 0 to 3 elements.
            if (input.below(8) == 0) {
                refused = Outcome::argumentNull(listName);
            } else {
                const std::size_t count = input.below(4);
                given = host::gcnew<host::List<Element>>(static_cast<std::int32_t>(count));
                for (std::size_t i = 0; i < count; ++i) {
                    ModelSlot<Element>& m = m_elements.slot(input);
                    given.Add(m.proxy);
                    values.push_back(m.value);
                    // Only the first bad element decides the refusal: for a good, a null and a
                    // disposed element, the null one's is expected. It is reported under the list
                    // argument's name, as elements have none of their own.
                    if (refused == Outcome::returned()) {
                        refused = ValuePool<Element>::argumentCheck(m, listName.c_str());
                    }
                }
            }
            const Outcome expected = withArgument(info, refused);
            expectOutcome(ascii(member.setName),
                          outcomeOf([&] { (info.proxy.*member.set)(given); }), expected);
            // A successful set replaces the old contents and does not append. Values gathered from
            // bad elements are never used, since the call is then expected to be refused.
            if (expected == Outcome::returned()) {
                info.lists[list] = values;
            }
            break;
        }
        }
    }

    // The instance check, the argument, then the target.
    Outcome withArgument(const ModelSlot<Info>& info, const Outcome& argument) const {
        // The order decides which refusal wins when both sides are bad. A null info comes before
        // the argument, but an info that is neither null nor live is reported only once the
        // argument has passed.
        if (info.state == SlotState::Null) {
            return m_infos.targetCheck(info);
        }
        if (!(argument == Outcome::returned())) {
            return argument;
        }
        return m_infos.targetCheck(info);
    }

    template <class List>
    void readBack(const ModelSlot<Info>& info, std::size_t list, const List& member,
                  FuzzInput& input) {
        // On an info that is not live this call may throw; operate wraps readBack in outcomeOf to
        // compare that with the expected refusal.
        const host::IList<Element> read = (info.proxy.*member.get)();
        std::vector<Value> values;
        for (std::int32_t i = 0; i < read.Count(); ++i) {
            values.push_back(valueClass<Element>().get(read[i]));
            // Some of the elements handed out are disposed once their value has been taken. A
            // later read then shows whether the info's own list was affected.
            if (input.flag()) {
                read[i].Dispose();
            }
        }
        // Order and duplicates count, as the two vectors are compared element by element.
        if (info.state == SlotState::Live && values != info.lists[list]) {
            disagree(ascii(families::Class<Info>::kName) + " list " + std::to_string(list) +
                     " differs from the model");
        }
    }

    ValuePool<Info>& m_infos;
    ValuePool<Element>& m_elements;
};

} // namespace fuzz
