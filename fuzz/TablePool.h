// The model of one simple table family: table proxies (owned, or referencing the document's
// table), iterator proxies over them, and the document's table itself, which the input can
// destroy and remake. Each table is an ordered map from key value to info value.
#pragma once

#include <map>
#include <memory>
#include <utility>

#include "ArgumentNames.h"
#include "TableFamilies.h"
#include "ValuePool.h"

namespace fuzz {

// What a table holds, shared by every proxy over it and the iterators walking it.
struct TableModel {
    // Keys are kept in the order of Value's comparison, and the checks compare whole sequences
    // with this map, so the order in which a table lists its mappings is tested as well as their
    // contents.
    std::map<Value, Value> map;
    std::int64_t generation = 0; // counts changes; an iterator made before one is ended
    // Set when the native table ends: by destroyDocumentTable for the document's table, by Dispose
    // for an owned one. Slots and iterators share the model, so they all see it at once.
    bool destroyed = false;

    // Add calls this even when it replaces a mapping, while Remove and Clear call it only if
    // something was really taken out. Calling it for a no-op would make the model expect errors
    // from iterators that still work.
    void changed() { ++generation; }
};

// Holds the proxies in slots beside the state the model expects of them. The value pools are
// borrowed by reference and must outlive this pool, which is why FamilyModel declares them before
// its tables.
template <class F>
class TablePool {
public:
    using Table = typename F::Table;
    using Iterator = typename F::Iterator;
    using Key = typename F::Key;
    using Info = typename F::Info;

private:
    // The model pointer is null exactly while the state is Null. A Disposed slot keeps its model,
    // so code may read the model once it has ruled out Null.
    struct TableSlot {
        Table proxy = nullptr;
        SlotState state = SlotState::Null;
        std::shared_ptr<TableModel> model;
    };
    // Records the table's generation and a copy of its mappings at the time the iterator was made.
    // The copy gives Current something to compare with, and the generation tells whether the table
    // has changed since.
    struct IteratorSlot {
        Iterator proxy = nullptr;
        SlotState state = SlotState::Null;
        std::shared_ptr<TableModel> model;
        std::int64_t generation = 0;
        std::vector<std::pair<Value, Value>> walk;
        // Runs from -1 to walk.size(), where walk.size() means past the last mapping.
        std::ptrdiff_t position = -1; // -1 before the first step
    };

public:
    // The names are worked out once here because they are needed for every expected error. Index 0
    // of Add is the key and index 1 the info.
    TablePool(ValuePool<Key>& keys, ValuePool<Info>& infos)
        : m_keys(keys)
        , m_infos(infos)
        , m_tableClass(host::String(F::kTable).ToUtf8())
        , m_iteratorClass(host::String(F::kIterator).ToUtf8())
        , m_containsKeyArgument(argumentName(F::kTable, u"ContainsKey", 0))
        , m_lookupArgument(argumentName(F::kTable, F::kLookup, 0))
        , m_addKeyArgument(argumentName(F::kTable, u"Add", 0))
        , m_addInfoArgument(argumentName(F::kTable, u"Add", 1))
        , m_removeArgument(argumentName(F::kTable, u"Remove", 0)) {
        // Two tables of their own and one over the document's table to start with.
        m_tables[0] =
            TableSlot{host::gcnew<Table>(), SlotState::Live, std::make_shared<TableModel>()};
        m_tables[1] =
            TableSlot{host::gcnew<Table>(), SlotState::Live, std::make_shared<TableModel>()};
        // A family without document tables leaves slot 2 Null, as the slots after it are, so
        // operations on a null proxy are reached without first dropping a table.
        if constexpr (F::kHasDocumentTables) {
            // Has to run first: it fills both m_document and m_documentModel, which the slot below
            // takes as a pair.
            remakeDocumentTable();
            m_tables[2] =
                TableSlot{host::gcnew<Table>(m_document), SlotState::Live, m_documentModel};
        }
    }

    // m_document is an owning raw pointer, so a copied pool would delete the same native table
    // twice.
    TablePool(const TablePool&) = delete;
    TablePool& operator=(const TablePool&) = delete;
    // After release() this does nothing, since the pointer and the model are already null.
    ~TablePool() { destroyDocumentTable(); }

    // One operation, then the whole table it was on is read back against the model, so a
    // disagreement shows at once whichever operation caused it.
    void step(FuzzInput& input) {
        // The slot may be Null, Disposed or over a destroyed table; those choices exercise the
        // error paths.
        TableSlot& t = m_tables[input.below(kSlots)];
        operate(t, input);
        // Asked after the operation, because it may have replaced, disposed or dropped this very
        // slot, or destroyed the table under it.
        if (usable(t)) {
            verify(t);
        }
    }

private:
    // The cases share one pattern: work out the expected outcome from the model, run the proxy
    // call, abort if they differ, and change the model only when the call was expected to succeed.
    // Taking the expectation after updating the model would judge the call against the wrong
    // state.
    void operate(TableSlot& t, FuzzInput& input) {
        // Choices 0 to 15 have their own case and 16 falls to the default, which drops the proxy.
        switch (input.below(17)) {
        case 0: { // a table of its own
            Table made = nullptr;
            expectOutcome("table constructor", outcomeOf([&] { made = host::gcnew<Table>(); }),
                          Outcome::returned());
            // The slot's old model is let go but not marked destroyed, since iterators may still
            // hold it and go on walking the old table.
            t = TableSlot{made, SlotState::Live, std::make_shared<TableModel>()};
            break;
        }
        case 1: { // a proxy referencing the document's table (or given null)
            if constexpr (F::kHasDocumentTables) {
                Table made = nullptr;
                typename F::NativeTable* const native = m_document;
                // The pointer is null after case 2 has destroyed the table. The constructor must
                // then refuse its argument, and the slot keeps the proxy it had.
                expectOutcome("referencing constructor",
                              outcomeOf([&] { made = host::gcnew<Table>(native); }),
                              native ? Outcome::returned() : Outcome::argumentNull("object"));
                if (native != nullptr) {
                    // Sharing the document's model, not a fresh one, makes a change through one
                    // proxy expected through all others over the same table.
                    t = TableSlot{made, SlotState::Live, m_documentModel};
                }
            }
            break;
        }
        case 2: { // the document destroys its table, or makes a new one
            if constexpr (F::kHasDocumentTables) {
                // The flag is read only if there is a table to destroy. With none, a new one is
                // made; with one and a false flag, it is replaced, which also ends the proxies
                // over the old one.
                if (m_document != nullptr && input.flag()) {
                    destroyDocumentTable();
                } else {
                    remakeDocumentTable();
                }
            }
            break;
        }
        case 3: { // Count
            // Starts at -1, which no map size equals, so a call that returns without giving a
            // count is noticed.
            std::int32_t count = -1;
            expectOutcome("Count", outcomeOf([&] { count = t.proxy.Count(); }), target(t));
            if (usable(t) && count != static_cast<std::int32_t>(t.model->map.size())) {
                disagree(m_tableClass + "::Count is " + std::to_string(count));
            }
            break;
        }
        case 4: { // ContainsKey
            auto& k = m_keys.slot(input);
            bool contains = false;
            const Outcome expected = withArguments(t, {argument(k, m_containsKeyArgument)});
            expectOutcome("ContainsKey",
                          outcomeOf([&] { contains = t.proxy.ContainsKey(k.proxy); }), expected);
            // An expected return implies that the slot is usable, so its model can be read here
            // without another check.
            if (expected == Outcome::returned() && contains != t.model->map.contains(k.value)) {
                disagree(m_tableClass + "::ContainsKey of " + describe(k.value));
            }
            break;
        }
        case 5: { // the lookup
            auto& k = m_keys.slot(input);
            Info found = nullptr;
            const Outcome expected = withArguments(t, {argument(k, m_lookupArgument)});
            expectOutcome("lookup", outcomeOf([&] { found = F::lookup(t.proxy, k.proxy); }),
                          expected);
            if (expected == Outcome::returned()) {
                const auto it = t.model->map.find(k.value);
                // A missing key must give null and a present one an info. Both sides are compared
                // for absence first, so the iterator is dereferenced only when the mapping exists.
                if ((found == nullptr) != (it == t.model->map.end()) ||
                    (found != nullptr && F::readInfo(found) != it->second)) {
                    disagree(m_tableClass + " lookup of " + describe(k.value));
                }
                // Must follow the comparison, because it may dispose the info just read. The
                // read-back at the end of the step then shows whether the table's own mapping
                // survived that.
                release(found, input);
            }
            break;
        }
        case 6:
            checkKeys(t, input);
            break;
        case 7:
            checkValues(t, input);
            break;
        case 8: { // Add
            auto& k = m_keys.slot(input);
            auto& i = m_infos.slot(input);
            // The order of the list matters: if both key and info are bad, the key's error is the
            // one expected.
            const Outcome expected =
                withArguments(t, {argument(k, m_addKeyArgument), argument(i, m_addInfoArgument)});
            expectOutcome("Add", outcomeOf([&] { t.proxy.Add(k.proxy, i.proxy); }), expected);
            if (expected == Outcome::returned()) {
                // Assignment replaces the info of an existing key. Adding the same key twice
                // leaves one mapping but raises the generation by 2, so an iterator made between
                // the two calls is ended.
                t.model->map[k.value] = F::infoState(i);
                t.model->changed();
            }
            break;
        }
        case 9: { // Remove
            auto& k = m_keys.slot(input);
            const Outcome expected = withArguments(t, {argument(k, m_removeArgument)});
            expectOutcome("Remove", outcomeOf([&] { t.proxy.Remove(k.proxy); }), expected);
            // Removing an absent key succeeds and erases 0 mappings, so the generation stays and
            // iterators remain usable. The erase runs only if the call was expected to return.
            if (expected == Outcome::returned() && t.model->map.erase(k.value) != 0) {
                t.model->changed();
            }
            break;
        }
        case 10: // Clear
            expectOutcome("Clear", outcomeOf([&] { t.proxy.Clear(); }), target(t));
            // Clearing an empty table counts as no change, so its iterators go on.
            if (usable(t) && !t.model->map.empty()) {
                t.model->map.clear();
                t.model->changed();
            }
            break;
        case 11: { // a new walk
            // The iterator slot is chosen before the call and keeps its earlier iterator if the
            // table cannot give a new one.
            IteratorSlot& w = m_iterators[input.below(kSlots)];
            Iterator made = nullptr;
            expectOutcome("iterator getter", outcomeOf([&] { made = F::iterator(t.proxy); }),
                          target(t));
            if (usable(t)) {
                w = IteratorSlot{made,
                                 SlotState::Live,
                                 t.model,
                                 t.model->generation,
                                 {t.model->map.begin(), t.model->map.end()},
                                 -1};
            }
            break;
        }
        case 12:
            // Works on an iterator that need not belong to the chosen table; that table is still
            // read back afterwards.
            stepIterator(m_iterators[input.below(kSlots)], input);
            break;
        case 13: // the whole walk through the enumerable protocol
            checkEnumeration(t, input);
            break;
        case 14: // Dispose: ends the native table of an owning proxy
            // Dispose is a member access on the proxy itself, so a null one gives the runtime's
            // error and not the ArgumentNull that target() predicts. Disposing twice is expected
            // to return normally.
            expectOutcome("table Dispose", outcomeOf([&] { t.proxy.Dispose(); }),
                          t.state == SlotState::Null ? Outcome::nullReference()
                                                     : Outcome::returned());
            if (t.state == SlotState::Live) {
                t.state = SlotState::Disposed;
                // Disposing a referencing proxy leaves the document's table alive for the others.
                // A proxy over an earlier document table also enters here, but its model is
                // already marked destroyed.
                if (t.model != m_documentModel) {
                    t.model->destroyed = true;
                }
            }
            break;
        case 15: { // IsValidObject: false once disposed or once the document's table is gone
            bool valid = false;
            expectOutcome(
                "table IsValidObject", outcomeOf([&] { valid = t.proxy.IsValidObject(); }),
                t.state == SlotState::Null ? Outcome::nullReference() : Outcome::returned());
            if (t.state != SlotState::Null && valid != usable(t)) {
                disagree(m_tableClass + "::IsValidObject answered " + (valid ? "true" : "false"));
            }
            break;
        }
        default: // drop the table proxy; an iterator still keeps it alive
            t = TableSlot{};
            break;
        }
    }

public:
    // Ends half of the slots by Dispose and leaves the others to the collector, so both ways of
    // freeing native objects are covered. With disposeEven true, slots 0 and 2 are disposed and
    // slot 1 is merely dropped; with false it is the reverse.
    void release(bool disposeEven) {
        for (std::size_t i = 0; i < kSlots; ++i) {
            const bool dispose = (i % 2 == 0) == disposeEven;
            // The Null check is needed because Dispose through null raises an error, and nothing
            // here catches it. Slots already Disposed are disposed again, which is allowed.
            if (dispose && m_iterators[i].state != SlotState::Null) {
                m_iterators[i].proxy.Dispose();
            }
            if (dispose && m_tables[i].state != SlotState::Null) {
                m_tables[i].proxy.Dispose();
            }
            m_iterators[i] = IteratorSlot{};
            m_tables[i] = TableSlot{};
        }
        destroyDocumentTable();
    }

private:
    void remakeDocumentTable() {
        // The old table goes first: otherwise it would leak, and slots over it would keep a model
        // that still looks alive.
        destroyDocumentTable();
        m_document = new typename F::NativeTable();
        m_documentModel = std::make_shared<TableModel>();
    }

    void destroyDocumentTable() {
        delete m_document;
        m_document = nullptr;
        if (m_documentModel) {
            // Marked before the pool gives up its pointer, since slots and iterators still share
            // this model and learn of the destruction from it.
            m_documentModel->destroyed = true;
            m_documentModel.reset();
        }
    }

    static bool usable(const TableSlot& t) {
        // The state is tested first because a Null slot has no model to look at.
        return t.state == SlotState::Live && !t.model->destroyed;
    }

    // Target resolution of a simple table proxy.
    Outcome target(const TableSlot& t) const {
        if (t.state == SlotState::Null) {
            return Outcome::argumentNull(m_tableClass);
        }
        // Comes before the check of the native table, so a disposed proxy whose table is also
        // destroyed is expected to report the managed instance.
        if (t.state == SlotState::Disposed) {
            return Outcome::invalidObject(kValidateManagedInstance);
        }
        if (t.model->destroyed) {
            return Outcome::invalidObject("validateNativeInstance");
        }
        return Outcome::returned();
    }

    template <class Proxy>
    static Outcome argument(const ModelSlot<Proxy>& s, const std::string& name) {
        return ValuePool<Proxy>::argumentCheck(s, name.c_str());
    }

    // The instance check, then each argument in order, then the target.
    Outcome withArguments(const TableSlot& t, std::initializer_list<Outcome> arguments) const {
        // Only a null proxy is reported ahead of the arguments. A disposed table given a null key
        // is expected to fail on the key, because target() is asked last.
        if (t.state == SlotState::Null) {
            return Outcome::argumentNull(m_tableClass);
        }
        for (const Outcome& a : arguments) {
            if (!(a == Outcome::returned())) {
                return a;
            }
        }
        return target(t);
    }

    template <class Proxy>
    static void release(const Proxy& proxy, FuzzInput& input) {
        // A null proxy consumes no flag from the input.
        if (proxy != nullptr && input.flag()) {
            proxy.Dispose();
        }
    }

    // Requires a usable slot, since it expects the reads to succeed and uses the model directly.
    void verify(const TableSlot& t) {
        std::int32_t count = -1;
        std::vector<std::pair<Value, Value>> read;
        expectOutcome("reading the table back", outcomeOf([&] {
                          count = t.proxy.Count();
                          const auto keys = t.proxy.GetKeys();
                          const auto values = t.proxy.GetValues();
                          if (keys.Count() != values.Count()) {
                              // Ends the process instead of throwing, so the surrounding outcomeOf
                              // cannot turn it into an outcome.
                              disagree(m_tableClass + ": as many keys as values");
                          }
                          for (std::int32_t i = 0; i < keys.Count(); ++i) {
                              read.emplace_back(F::keyClass().get(keys[i]), F::readInfo(values[i]));
                          }
                      }),
                      Outcome::returned());
        // The count is compared separately because it comes from a different call than the lists.
        // The pairs must match in order too.
        if (count != static_cast<std::int32_t>(t.model->map.size()) ||
            read !=
                std::vector<std::pair<Value, Value>>(t.model->map.begin(), t.model->map.end())) {
            disagree(m_tableClass + " holds " + std::to_string(count) +
                     " mappings that differ from the model's " +
                     std::to_string(t.model->map.size()));
        }
    }

    void checkKeys(const TableSlot& t, FuzzInput& input) {
        host::IList<Key> keys = nullptr;
        expectOutcome("GetKeys", outcomeOf([&] { keys = t.proxy.GetKeys(); }), target(t));
        // After an expected error the list is still null and must not be read.
        if (!usable(t)) {
            return;
        }
        std::vector<Value> read;
        for (std::int32_t i = 0; i < keys.Count(); ++i) {
            read.push_back(F::keyClass().get(keys[i]));
            // Some keys are disposed as they are read. The table must not depend on them, which
            // the read-back after the step checks.
            release(keys[i], input);
        }
        std::vector<Value> expected;
        for (const auto& [key, info] : t.model->map) {
            expected.push_back(key);
        }
        if (read != expected) {
            disagree(m_tableClass + "::GetKeys differs from the model");
        }
    }

    void checkValues(const TableSlot& t, FuzzInput& input) {
        host::IList<Info> values = nullptr;
        expectOutcome("GetValues", outcomeOf([&] { values = t.proxy.GetValues(); }), target(t));
        if (!usable(t)) {
            return;
        }
        std::vector<Value> read;
        for (std::int32_t i = 0; i < values.Count(); ++i) {
            // readInfo folds the info's lists into its value, so a difference inside a list is
            // found as well.
            read.push_back(F::readInfo(values[i]));
            release(values[i], input);
        }
        std::vector<Value> expected;
        for (const auto& [key, info] : t.model->map) {
            expected.push_back(info);
        }
        if (read != expected) {
            disagree(m_tableClass + "::GetValues differs from the model");
        }
    }

    void checkEnumeration(const TableSlot& t, FuzzInput& input) {
        std::vector<std::pair<Value, Value>> read;
        // Pairs are gathered outside the lambda so that they outlive the loop. If the enumeration
        // is expected to fail, they are ignored.
        const Outcome actual = outcomeOf([&] {
            for (auto pair : t.proxy) {
                read.emplace_back(F::keyClass().get(pair.Key()), F::readInfo(pair.Value()));
                release(pair.Key(), input);
            }
        });
        expectOutcome("enumeration", actual, target(t));
        if (usable(t) && read != std::vector<std::pair<Value, Value>>(t.model->map.begin(),
                                                                      t.model->map.end())) {
            disagree(m_tableClass + " enumeration differs from the model");
        }
    }

    // What an iterator operation meets before its native call.
    Outcome iteratorCheck(const IteratorSlot& w) const {
        if (w.state == SlotState::Null) {
            return Outcome::argumentNull(m_iteratorClass);
        }
        if (w.state == SlotState::Disposed) {
            return Outcome::invalidObject(kValidateManagedInstance);
        }
        // An iterator made at generation 4 is refused once an Add has raised its table to 5. A
        // destroyed table is expected to give the same error.
        if (w.model->destroyed || w.model->generation != w.generation) {
            return Outcome::application(); // the native iterator refuses a changed table
        }
        return Outcome::returned();
    }

    void stepIterator(IteratorSlot& w, FuzzInput& input) {
        // Taken before the operation, along with the position below, so the checks describe the
        // iterator as the call found it.
        const Outcome expected = iteratorCheck(w);
        const bool valid = expected == Outcome::returned();
        const auto size = static_cast<std::ptrdiff_t>(w.walk.size());
        const bool onMapping = w.position >= 0 && w.position < size;
        switch (input.below(7)) {
        case 0: {
            bool moved = false;
            expectOutcome("MoveNext", outcomeOf([&] { moved = w.proxy.MoveNext(); }), expected);
            if (valid) {
                // Stops at the end however often it is called. Over two mappings the position goes
                // -1, 0, 1, 2, 2 and the answers are true, true, false, false.
                w.position = std::min(w.position + 1, size);
                if (moved != (w.position < size)) {
                    disagree(m_iteratorClass + "::MoveNext answered " + (moved ? "true" : "false"));
                }
            }
            break;
        }
        case 1: {
            bool done = false;
            expectOutcome("IsDone", outcomeOf([&] { done = w.proxy.IsDone(); }), expected);
            // Before the first step an iterator is done only if its walk is empty. With two
            // mappings the answer is false at -1, 0 and 1, and true at 2.
            if (valid && done != (w.position < 0 ? size == 0 : w.position >= size)) {
                disagree(m_iteratorClass + "::IsDone answered " + (done ? "true" : "false"));
            }
            break;
        }
        case 2:
            expectOutcome("Reset", outcomeOf([&] { w.proxy.Reset(); }), expected);
            // Rewinds the position but not the recorded generation: Reset does not revive an
            // iterator whose table has changed.
            if (valid) {
                w.position = -1;
            }
            break;
        case 3: { // Current: the key, then the value, each null off a mapping
            // Stays empty unless both key and value are present. An empty optional differs from
            // any pair, so a half-filled Current on a mapping counts as a disagreement; off a
            // mapping, both must be null.
            std::optional<std::pair<Value, Value>> read;
            bool empty = false;
            expectOutcome("Current", outcomeOf([&] {
                              const auto pair = w.proxy.Current();
                              empty = pair.Key() == nullptr && pair.Value() == nullptr;
                              if (pair.Key() != nullptr && pair.Value() != nullptr) {
                                  read.emplace(F::keyClass().get(pair.Key()),
                                               F::readInfo(pair.Value()));
                              }
                              release(pair.Value(), input);
                          }),
                          expected);
            if (valid &&
                (onMapping ? read != w.walk[static_cast<std::size_t>(w.position)] : !empty)) {
                disagree(m_iteratorClass + "::Current differs from the model");
            }
            break;
        }
        case 5: { // IsValidObject: whether it still owns its native iterator
            bool ownsIterator = false;
            expectOutcome("iterator IsValidObject",
                          outcomeOf([&] { ownsIterator = w.proxy.IsValidObject(); }),
                          w.state == SlotState::Null ? Outcome::nullReference()
                                                     : Outcome::returned());
            // Unlike the table's answer, this ignores the table: an iterator over a changed or
            // destroyed table still reports true until it is disposed.
            if (w.state != SlotState::Null && ownsIterator != (w.state == SlotState::Live)) {
                disagree(m_iteratorClass + "::IsValidObject answered " +
                         (ownsIterator ? "true" : "false"));
            }
            break;
        }
        case 4:
            expectOutcome("iterator Dispose", outcomeOf([&] { w.proxy.Dispose(); }),
                          w.state == SlotState::Null ? Outcome::nullReference()
                                                     : Outcome::returned());
            // A Null slot stays Null, because the call on it was expected to fail.
            if (w.state == SlotState::Live) {
                w.state = SlotState::Disposed;
            }
            break;
        default:
            w = IteratorSlot{};
            break;
        }
    }

    ValuePool<Key>& m_keys;
    ValuePool<Info>& m_infos;
    std::array<TableSlot, kSlots> m_tables;
    std::array<IteratorSlot, kSlots> m_iterators;
    // Owned by this pool and deleted in destroyDocumentTable. Null means that the document has no
    // table now, and stays so in families without document tables.
    typename F::NativeTable* m_document = nullptr;
    // Set and cleared together with m_document. Dispose compares slots with it to tell referencing
    // proxies from owning ones.
    std::shared_ptr<TableModel> m_documentModel;
    std::string m_tableClass;
    std::string m_iteratorClass;
    std::string m_containsKeyArgument;
    std::string m_lookupArgument;
    std::string m_addKeyArgument;
    std::string m_addInfoArgument;
    std::string m_removeArgument;
};

} // namespace fuzz
