// Case tables of the generated key and info proxies: how to run each operation the identity
// table lists, and how to make the proxies those operations run on.
#pragma once

#include "ProxyIdentityTable.h"

#include <functional>
#include <interface/testing/InstanceCounters.h>
#include <interfaceapi/InterfaceAPI.h>
#include <memory>
#include <string>
#include <string_view>
#include <utility/AObject.h>
#include <vector>

namespace proxies_test {

namespace identity = Tavenor::Oskera::Proxy::DB::identity;

// A proxy made over a native object with owned false, and that object, which the proxy does
// not own.
struct NotOwning {
    std::shared_ptr<void> native;
    host::Object proxy;
};

// One proxy class: a key, an info, a table or an iterator.
struct ClassCase {
    std::u16string_view proxyClass;
    interface_testing::NativeClass nativeClass;
    // Registered classes only (keys, infos, tables); null for iterators.
    const ARuntimeClass* runtimeClass;
    host::Type type;
    // A live proxy: a key or info made by its value constructor, a table holding one mapping,
    // an iterator standing on the one mapping of its table.
    std::function<host::Object()> makeLive;
    // Registered classes only: a new native object of the class, owned by the caller.
    std::function<AObject*()> newNative;
    // With owned false a proxy is empty and never touches its object; a simple table's
    // references it instead (referencesWhenNotOwning).
    std::function<NotOwning()> makeNotOwning;
    bool referencesWhenNotOwning;
    std::function<void(const host::Object&)> dispose;
    // The bare members, which run no instance check.
    std::function<bool(const host::Object&)> isValidObject;
    std::function<const void*(const host::Object&)> nativeObject; // getNativeObjectAs<Native>
    // Whether a handle refers to a proxy of this class.
    std::function<bool(const host::Object&)> isInstance;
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
    // Runs the operation on `subject`: the target of a property, the `other` of a copy
    // constructor; ignored by the other constructors, which dispose what they make. The argument at
    // index nullArgument of the operation's parameter records is passed null (-1: every argument is
    // valid).
    std::function<void(const host::Object& subject, int nullArgument)> run;
    // Setters and the table operations that change a table: what the operation changes, as
    // text, read through other operations.
    std::function<std::string(const host::Object& subject)> read;

    bool hasSubject() const;
};

const std::vector<ClassCase>& classCases();
const ClassCase& classCase(std::u16string_view proxyClass);
const std::vector<OperationCase>& operationCases();

// The identity table's row for a case; fails the calling test when there is none.
const identity::Operation& identityOf(const OperationCase& operation);
// The class converter's ManagedToNative row of a proxy class.
const identity::Operation& converterOf(std::u16string_view proxyClass);

// "Tavenor::Oskera::Proxy::DB::" + proxyClass + "::" + member.
std::u16string memberFunction(std::u16string_view proxyClass, std::u16string_view member);
// "`anonymous-namespace'::" + nativeClass + "_constructor".
std::u16string constructionFunction(std::u16string_view nativeClass);

std::string utf8(std::u16string_view text);

} // namespace proxies_test
