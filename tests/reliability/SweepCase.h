// The fault sweep's cases: for each operation of the identity table, how to set up what it
// works on, how to call it, and what of the state it must leave as it was when it fails.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <interfaceapi/host/Runtime.h>

#include "foundation/interfaceapi/gensrc/ProxyIdentityTable.h"
#include "support/IdentityNames.h"

namespace reliability {

namespace identity = Tavenor::Oskera::Proxy::DB::identity;

// The proxies one injection works on. They are made before the failure is armed and
// disposed when the scene ends, so only the operation under test runs while it is armed.
class Scene {
public:
    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene() {
        for (auto it = m_disposers.rbegin(); it != m_disposers.rend(); ++it) {
            (*it)();
        }
    }

    // Keeps `proxy` until the scene ends, then disposes it; returns it.
    template <class Proxy>
    Proxy keep(Proxy proxy) {
        m_disposers.push_back([proxy] {
            if (proxy != nullptr) {
                proxy.Dispose();
            }
        });
        return proxy;
    }

private:
    std::vector<std::function<void()>> m_disposers;
};

// The operation under test, ready to run: the call, and what of the state it touches can
// be read back (as text, compared before and after a failing call; empty when nothing is).
struct PreparedCall {
    std::function<void()> run;
    std::function<std::string()> observe;
    // The call takes over native objects the preparation made (a constructor over a native
    // pointer), so only the count after the whole scene is compared.
    bool consumesPrepared = false;
    // A frame without error translation (a constructor over a native pointer): a native
    // failure inside it reaches the caller unchanged.
    bool untranslated = false;
};

struct SweepCase {
    // The identity table's row: the function and, for construction functions, which one.
    std::u16string function;
    identity::Construction construction = identity::Construction::None;
    // Makes the subject and the arguments in `scene` (outside the armed window).
    std::function<PreparedCall(Scene& scene)> prepare;
    // A call made once per element of a list (the table lists it once): its index among
    // the row's native calls, and how many elements the scene's list has. Two elements let
    // a failure come after the first element's proxy or copy has been made.
    std::size_t repeatedCall = 0;
    std::size_t elements = 1;
    // Members without an envelope of their own: the operations they reach, in call order
    // (`function` then only names the member).
    std::vector<std::u16string> reaches = {};
};

// The native calls the case makes, in order: the row's, with the repeated one once per
// element.
std::vector<std::string_view> callSequence(const SweepCase& sweepCase,
                                           const identity::Operation& row);

using SweepCases = std::vector<SweepCase>;

// The cases of each group of classes; every group appends to `cases`.
void addKeyInfoCases(SweepCases& cases);
void addLayerCases(SweepCases& cases);
void addTableCases(SweepCases& cases);
void addCompositeTableCases(SweepCases& cases);

using identity_names::constructionFunction;
using identity_names::memberFunction;
using identity_names::utf8;
// A host string as text for comparisons, "<null>" for a null one.
std::string text(const host::String& value);

} // namespace reliability
