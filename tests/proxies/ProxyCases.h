// Case tables of the generated key and info proxies: how to run each operation the identity
// table lists, and how to make the proxies those operations run on.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>
#include <interfaceapi/utility/AObject.h>

#include "foundation/interfaceapi/gensrc/ProxyIdentityTable.h"
#include "support/IdentityNames.h"

namespace proxies_test {

namespace identity = Tavenor::Oskera::Proxy::DB::identity;

// A proxy made over a native object with owned false, and that object, which the proxy
// never touches and which is destroyed with this.
struct NotOwning {
    host::Object proxy;
    std::shared_ptr<void> native;
};

// One proxy class: a key, an info, a modifier, a table or an iterator.
struct ClassCase {
    std::u16string_view proxyClass;
    interface_diagnostics::NativeClass nativeClass;
    // The registered classes' runtime class; null for the classes without one (the layer
    // family), which have no creator.
    const ARuntimeClass* runtimeClass;
    host::Type type;
    // A live proxy: a key, info or modifier made by its value constructor, a table holding
    // one mapping, an iterator standing on the one mapping of its table.
    std::function<host::Object()> makeLive;
    // Registered classes only: a new native object of the class, owned by the caller.
    std::function<AObject*()> newNative;
    std::function<NotOwning()> makeNotOwning;
    std::function<void(const host::Object&)> dispose;
    // The bare members, which run no instance check.
    std::function<bool(const host::Object&)> isValidObject;
    std::function<const void*(const host::Object&)> nativeObject; // getNativeObjectAs<Native>
    // Whether a handle refers to a proxy of this class.
    std::function<bool(const host::Object&)> isInstance;
    // With owned false a proxy is empty and never touches its object; a simple table's
    // references the object instead.
    bool referencesWhenNotOwning = false;
};

// A live proxy of one class for a test to work on, disposed when the test is done with it.
class Subject {
public:
    explicit Subject(const ClassCase& cls)
        : m_cls(cls)
        , m_proxy(cls.makeLive()) {}
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;
    ~Subject() { m_cls.dispose(m_proxy); }

    const host::Object& get() const noexcept { return m_proxy; }

private:
    const ClassCase& m_cls;
    host::Object m_proxy;
};

// One operation of the identity table, runnable.
struct OperationCase {
    std::u16string function;
    identity::Construction construction;
    std::u16string_view proxyClass;
    // Prepares the operation on `subject` (the target of a property or method, the `other` of
    // a copy constructor; ignored by the other constructors, which dispose what they make) and
    // returns the call. The argument at index nullArgument of the operation's parameter records
    // is passed null (-1: every argument is valid). Proxy and list arguments are made here, so
    // that their native calls are not counted with the operation's; the call disposes them.
    std::function<std::function<void()>(const host::Object& subject, int nullArgument)> prepare;
    // Setters and changing methods: what they change, as text, read through getters.
    std::function<std::string(const host::Object& subject)> read;

    void run(const host::Object& subject, int nullArgument) const {
        prepare(subject, nullArgument)();
    }
    bool hasSubject() const;
};

// The prepare of an operation without proxy or list arguments: nothing to make beforehand.
template <class Run>
auto immediately(Run run) {
    return [run](const host::Object& subject, int nullArgument) -> std::function<void()> {
        return [run, subject, nullArgument] {
            run(subject, nullArgument);
        };
    };
}

const std::vector<ClassCase>& classCases();
// The classes with a creator and a type pair registered at load.
std::vector<const ClassCase*> registeredClassCases();
const ClassCase& classCase(std::u16string_view proxyClass);
const std::vector<OperationCase>& operationCases();

// The identity table's row for a case; fails the calling test when there is none.
const identity::Operation& identityOf(const OperationCase& operation);
// The class converter's ManagedToNative row of a proxy class.
const identity::Operation& converterOf(std::u16string_view proxyClass);

using identity_names::constructionFunction;
using identity_names::memberFunction;
using identity_names::utf8;

// The layer family's classes and operations (LayerCases.cpp).
void addLayerClassCases(std::vector<ClassCase>& cases);
void addLayerOperationCases(std::vector<OperationCase>& cases);
// The tables and iterators of the four simple families (TableCases.cpp).
void addTableClassCases(std::vector<ClassCase>& cases);
void addTableOperationCases(std::vector<OperationCase>& cases);

} // namespace proxies_test
