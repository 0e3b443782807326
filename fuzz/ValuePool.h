// A few slots of proxies of one value class, each with what the model says it holds, and
// the operations a caller can make on them, each checked against the model.
#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <type_traits>

#include <interfaceapi/proxies/ProxyOwnership.h>

#include "ValueModel.h"

namespace fuzz {

inline constexpr std::size_t kSlots = 4;

enum class SlotState { Null, Live, Disposed };

template <class Proxy>
struct ModelSlot {
    Proxy proxy = nullptr;
    SlotState state = SlotState::Null;
    Value value;
    // Lists the class holds besides its fields (the layer info's modifier lists).
    std::vector<std::vector<Value>> lists;
};

inline const std::string kValidateManagedInstance = "validateManagedInstance";

// The native class a value proxy class owns.
template <class Native>
Native* nativeTypeOf(const Tavenor::Oskera::Proxy::DB::detail::OwningProxy<Native>*);
template <class Proxy>
using NativeOf = std::remove_pointer_t<decltype(nativeTypeOf(
    static_cast<const typename Proxy::implementation_type*>(nullptr)))>;

template <class Proxy>
class ValuePool {
public:
    // Every slot but the last starts with a live proxy of its own value, so inputs reach
    // the interesting states in a few steps.
    explicit ValuePool(const ValueClass<Proxy>& cls)
        : m_class(cls) {
        for (std::size_t i = 0; i + 1 < kSlots; ++i) {
            if (!cls.construct) {
                live(m_slots[i], host::gcnew<Proxy>(), cls.defaults);
                continue;
            }
            std::vector<Argument> args;
            for (const Field& field : cls.fields) {
                Argument a;
                a.number = static_cast<std::int32_t>(i);
                if (field.isString) {
                    a.text = std::u16string(1, static_cast<char16_t>(u'a' + i));
                }
                args.push_back(a);
            }
            live(m_slots[i], cls.construct(args), cls.value(args));
        }
    }

    ModelSlot<Proxy>& slot(FuzzInput& input) { return m_slots[input.below(kSlots)]; }
    const ValueClass<Proxy>& valueClass() const { return m_class; }

    // What the instance check and target resolution say about `slot` as the target.
    Outcome targetCheck(const ModelSlot<Proxy>& s) const {
        if (s.state == SlotState::Null) {
            return Outcome::argumentNull(m_class.proxyClass);
        }
        if (s.state == SlotState::Disposed) {
            return Outcome::invalidObject(kValidateManagedInstance);
        }
        return Outcome::returned();
    }

    // What passing `slot` as a proxy argument named `name` gives.
    static Outcome argumentCheck(const ModelSlot<Proxy>& s, const char* name) {
        if (s.state == SlotState::Null) {
            return Outcome::argumentNull(name);
        }
        if (s.state == SlotState::Disposed) {
            return Outcome::invalidObject(kValidateManagedInstance);
        }
        return Outcome::returned();
    }

    // One operation, then the slot it was on is read back against the model.
    void step(FuzzInput& input) {
        ModelSlot<Proxy>& s = slot(input);
        operate(s, input);
        if (s.state == SlotState::Live) {
            Value read;
            expectOutcome("reading back", outcomeOf([&] { read = m_class.get(s.proxy); }),
                          Outcome::returned());
            if (read != s.value) {
                disagree(m_class.proxyClass + " holds " + describe(read) + ", the model " +
                         describe(s.value));
            }
        }
    }

    void operate(ModelSlot<Proxy>& s, FuzzInput& input) {
        switch (input.below(9)) {
        case 0: { // value constructor
            if (!m_class.construct) {
                break; // the class has none
            }
            const std::vector<Argument> args = m_class.arguments(input);
            Proxy made = nullptr;
            const Outcome actual = outcomeOf([&] { made = m_class.construct(args); });
            const std::optional<std::string> refused = m_class.refusal(args);
            expectOutcome("value constructor", actual,
                          refused ? Outcome::argumentNull(*refused) : Outcome::returned());
            if (!refused) {
                live(s, made, m_class.value(args));
            }
            break;
        }
        case 1: { // default constructor
            Proxy made = nullptr;
            expectOutcome("default constructor", outcomeOf([&] { made = host::gcnew<Proxy>(); }),
                          Outcome::returned());
            live(s, made, m_class.defaults);
            break;
        }
        case 2: { // copy constructor, for the classes that have one
            if constexpr (std::is_constructible_v<typename Proxy::implementation_type,
                                                  const Proxy&>) {
                ModelSlot<Proxy>& other = slot(input);
                Proxy made = nullptr;
                const Outcome expected = argumentCheck(other, "other");
                expectOutcome("copy constructor",
                              outcomeOf([&] { made = host::gcnew<Proxy>(other.proxy); }), expected);
                if (expected == Outcome::returned()) {
                    const auto lists = other.lists;
                    live(s, made, other.value);
                    s.lists = lists;
                }
            }
            break;
        }
        case 3: { // read every field
            Value read;
            expectOutcome("get", outcomeOf([&] { read = m_class.get(s.proxy); }), targetCheck(s));
            if (s.state == SlotState::Live && read != s.value) {
                disagree(m_class.proxyClass + " holds " + describe(read) + ", the model " +
                         describe(s.value));
            }
            break;
        }
        case 4: { // set one field
            const std::size_t index = input.below(m_class.fields.size());
            const Field& field = m_class.fields[index];
            const Argument argument = ValueClass<Proxy>::argument(input, field);
            // The instance check, then the argument, then the target.
            Outcome expected = targetCheck(s);
            if (s.state != SlotState::Null && field.isString && !argument.text) {
                expected = Outcome::argumentNull(field.setterArgument);
            }
            expectOutcome("set", outcomeOf([&] { m_class.set(s.proxy, index, argument); }),
                          expected);
            if (expected == Outcome::returned()) {
                s.value[index] = ValueClass<Proxy>::held(field, argument);
            }
            break;
        }
        case 5: // dispose: through null the runtime's own error; twice nothing
            expectOutcome("Dispose", outcomeOf([&] { s.proxy.Dispose(); }),
                          s.state == SlotState::Null ? Outcome::nullReference()
                                                     : Outcome::returned());
            if (s.state == SlotState::Live) {
                s.state = SlotState::Disposed;
            }
            break;
        case 6: // drop: left to the finaliser
            s = ModelSlot<Proxy>{};
            break;
        case 7: // over a native pointer: owned, not owned (an empty proxy), or null
            adopt(s, input);
            break;
        default: { // IsValidObject
            bool valid = false;
            expectOutcome("IsValidObject", outcomeOf([&] { valid = s.proxy.IsValidObject(); }),
                          s.state == SlotState::Null ? Outcome::nullReference()
                                                     : Outcome::returned());
            if (s.state != SlotState::Null && valid != (s.state == SlotState::Live)) {
                disagree(m_class.proxyClass + "::IsValidObject answered " +
                         (valid ? "true" : "false"));
            }
            break;
        }
        }
    }

    // Disposes half of the proxies and drops the rest.
    void release(bool disposeEven) {
        for (std::size_t i = 0; i < kSlots; ++i) {
            if (m_slots[i].state != SlotState::Null && (i % 2 == 0) == disposeEven) {
                m_slots[i].proxy.Dispose();
            }
            m_slots[i] = ModelSlot<Proxy>{};
        }
    }

private:
    using Native = NativeOf<Proxy>;

    void adopt(ModelSlot<Proxy>& s, FuzzInput& input) {
        const std::size_t choice = input.below(3);
        Native* const native = choice == 2 ? nullptr : new Native();
        const bool owned = choice == 0;
        Proxy made = nullptr;
        expectOutcome("pointer constructor",
                      outcomeOf([&] { made = host::gcnew<Proxy>(native, owned); }),
                      native != nullptr ? Outcome::returned() : Outcome::argumentNull("object"));
        if (native == nullptr) {
            return;
        }
        live(s, made, m_class.defaults);
        if (!owned) {
            s.state = SlotState::Disposed; // empty: it never touches the native object
            m_lent.emplace_back(native);
        }
    }

    void live(ModelSlot<Proxy>& s, Proxy made, Value value) const {
        s.proxy = std::move(made);
        s.state = SlotState::Live;
        s.value = std::move(value);
        s.lists.assign(m_class.lists, {});
    }

    const ValueClass<Proxy>& m_class;
    std::array<ModelSlot<Proxy>, kSlots> m_slots;
    // Native objects lent to proxies made with owned false; the pool destroys them.
    std::vector<std::unique_ptr<Native>> m_lent;
};

} // namespace fuzz
