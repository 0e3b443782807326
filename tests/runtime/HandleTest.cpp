// Handles: gcnew, identity, null, copy and move, take_reference, as/try_as, interfaces.
#include <stdexcept>
#include <type_traits>

#include <gtest/gtest.h>

#include <interfaceapi/host/Runtime.h>

namespace sample {

// Small object classes and the handle classes over them are put through creation, copying, moving,
// casting and release. A call on a handle goes through deref() to the object, so handles to one
// object see each other's changes. The handle classes are declared first because Counter's
// constructor takes one, while the bodies that use a CounterProxy come after its definition. The
// tests judge lifetime by differences in the runtime's counters, as those keep running from test
// to test.
class CounterProxy;
class OtherProxy;

namespace implementation {

class Counter : public host::implementation::Object,
                public virtual host::implementation::IDisposable {
public:
    explicit Counter(int value)
        : m_value(value) {}
    // A "copy constructor" of the object class, reached by gcnew<CounterProxy>(other).
    explicit Counter(const CounterProxy& other);

    int Value() const { return m_value; }
    // Marks the object without ending it: Value() still works afterwards and gives -1, which tells
    // the tests that the call arrived.
    void Dispose() override { m_value = -1; }
    // A handle to this object made and dropped inside an object class.
    int ValueThroughSelf();

private:
    int m_value;
};

// Has the root class alone as its base, so casts from it to CounterProxy or to IDisposable have to
// fail.
class Other : public host::implementation::Object {};

class Doubling : public Counter {
public:
    explicit Doubling(int value)
        : Counter(value) {}
    // Reads through Value(), so 21 gives 42, and a disposed object would give -2.
    int Twice() const { return 2 * Value(); }
};

// Throws after the root object was constructed.
class Throwing : public host::implementation::Object {
public:
    Throwing() { throw std::runtime_error("constructor failed"); }
};

} // namespace implementation

class CounterProxy : public host::Handle<implementation::Counter> {
public:
    using Handle::Handle;

    // A null handle is caught in deref(), which throws NullReferenceException before any member of
    // the object is touched.
    int Value() const { return deref().Value(); }
    void Dispose() const { deref().Dispose(); }
};

class OtherProxy : public host::Handle<implementation::Other> {
public:
    using Handle::Handle;
};

// A handle that extends another handle: it has CounterProxy's members and converts to it.
class DoublingProxy : public host::Handle<implementation::Doubling, CounterProxy> {
public:
    using Handle::Handle;

    int Twice() const { return deref().Twice(); }
};

// Copies the value alone, so the new object starts with its own m_value and shares nothing with
// the other; a null handle throws from Value().
implementation::Counter::Counter(const CounterProxy& other)
    : m_value(other.Value()) {}

int implementation::Counter::ValueThroughSelf() {
    // The tag makes the handle count a reference of its own, which it gives up on return. Without
    // that extra count, the release here would take away a reference that the caller's handle
    // still relies on.
    CounterProxy self(this, host::take_reference);
    return self.Value();
}

} // namespace sample

namespace {

using sample::CounterProxy;
using sample::OtherProxy;

static_assert(sizeof(CounterProxy) == sizeof(void*));
static_assert(!std::is_convertible_v<sample::implementation::Counter*, CounterProxy>);
// A bare pointer does not say how its reference is to be counted, so even an explicit construction
// needs a tag such as take_reference.
static_assert(!std::is_constructible_v<CounterProxy, sample::implementation::Counter*>);
static_assert(!std::is_convertible_v<host::Object, CounterProxy>); // downcasts need as<>
static_assert(std::is_convertible_v<CounterProxy, host::IDisposable>);
static_assert(!std::is_convertible_v<OtherProxy, host::IDisposable>);

TEST(HandleTest, CopyIsTheSameObjectAndGcnewMakesANewOne) {
    const CounterProxy original = host::gcnew<CounterProxy>(7);
    const CounterProxy same = original;
    // Given a handle as its argument, gcnew picks the constructor that takes a CounterProxy and
    // makes a second object holding 7.
    const CounterProxy copy = host::gcnew<CounterProxy>(original);

    EXPECT_EQ(same, original);
    EXPECT_EQ(same.get(), original.get());
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy.Value(), 7);
    // A const handle still allows this, since const covers the handle and not the object. The
    // shared object goes from 7 to -1, while the copy keeps its 7.
    original.Dispose();
    EXPECT_EQ(same.Value(), -1);
    EXPECT_EQ(copy.Value(), 7);
}

TEST(HandleTest, NullHandles) {
    const CounterProxy none = nullptr;
    const CounterProxy defaulted;
    EXPECT_FALSE(none);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(nullptr, defaulted);
    EXPECT_EQ(none, defaulted);
    EXPECT_EQ(none.get(), nullptr);
    EXPECT_THROW(none.Value(), host::NullReferenceException);
    EXPECT_THROW(host::throwIfNull(none), host::NullReferenceException);

    // Converting a null handle succeeds and gives a null interface handle; the exception comes
    // only when a member is called.
    const host::IDisposable noInterface = none;
    EXPECT_EQ(noInterface, nullptr);
    EXPECT_THROW(noInterface.Dispose(), host::NullReferenceException);

    CounterProxy reset = host::gcnew<CounterProxy>(1);
    EXPECT_NE(reset, nullptr);
    reset = nullptr;
    EXPECT_EQ(reset, nullptr);
}

TEST(HandleTest, MoveStealsTheReference) {
    CounterProxy source = host::gcnew<CounterProxy>(3);
    const auto* object = source.get();
    CounterProxy target = std::move(source);
    EXPECT_EQ(target.get(), object);
    EXPECT_EQ(source, nullptr); // NOLINT(bugprone-use-after-move): moved-from handles are null

    // With finalisation suppressed, the object ends on this thread as soon as the last reference
    // goes, so the counter can be read right after the block. Had a move left a reference behind,
    // the object would still be alive there.
    host::GC::SuppressFinalize(target);
    const auto disposedBefore = host::GC::ObjectsDisposed();
    { const CounterProxy last = std::move(target); }
    EXPECT_EQ(target, nullptr); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(host::GC::ObjectsDisposed(), disposedBefore + 1);
}

TEST(HandleTest, ObjectClassesMakeHandlesToThemselves) {
    const CounterProxy counter = host::gcnew<CounterProxy>(5);
    EXPECT_EQ(counter.get()->ValueThroughSelf(), 5);
    EXPECT_EQ(counter.Value(), 5); // the self handle's release did not end the object
}

TEST(HandleTest, AsAndTryAs) {
    const CounterProxy counter = host::gcnew<CounterProxy>(9);
    // The conversion drops the static type but keeps the object, so the casts below have to go by
    // the object's run-time type.
    const host::Object root = counter;
    EXPECT_EQ(root, counter);

    EXPECT_EQ(root.as<CounterProxy>(), counter);
    EXPECT_EQ(root.as<CounterProxy>().Value(), 9);
    EXPECT_EQ(root.try_as<CounterProxy>(), counter);
    EXPECT_EQ(root.as<host::IDisposable>(), counter);
    EXPECT_EQ(root.as<host::Object>(), counter);

    EXPECT_THROW(root.as<OtherProxy>(), host::InvalidCastException);
    EXPECT_EQ(root.try_as<OtherProxy>(), nullptr);
    const host::Object other = host::gcnew<OtherProxy>();
    EXPECT_EQ(other.try_as<host::IDisposable>(), nullptr);
    try {
        (void)other.as<CounterProxy>();
        ADD_FAILURE() << "as<> did not throw";
    } catch (const host::InvalidCastException& error) {
        // The message names the class of the actual object, not the handle type that was asked
        // for.
        EXPECT_NE(error.Message().ToUtf8().find("sample::implementation::Other"), std::string::npos)
            << error.Message().ToUtf8();
    }

    const host::Object null;
    // Null has no type to mismatch, so as<> returns a null handle here instead of throwing.
    EXPECT_EQ(null.as<CounterProxy>(), nullptr);
    EXPECT_EQ(null.try_as<CounterProxy>(), nullptr);
}

TEST(HandleTest, InterfaceHandlesReachTheObject) {
    const CounterProxy counter = host::gcnew<CounterProxy>(4);
    const host::IDisposable disposable = counter;
    EXPECT_EQ(disposable, counter);
    // IDisposable is a virtual base, so its address can differ from the Counter's; static_cast
    // makes the same adjustment as the handle's conversion.
    EXPECT_EQ(disposable.get(), static_cast<host::implementation::IDisposable*>(counter.get()));
    disposable.Dispose();
    EXPECT_EQ(counter.Value(), -1);
    EXPECT_EQ(host::Object(disposable).as<CounterProxy>(), counter);
}

TEST(HandleTest, HandlesExtendOtherHandles) {
    const sample::DoublingProxy doubling = host::gcnew<sample::DoublingProxy>(21);
    EXPECT_EQ(doubling.Twice(), 42);
    // Value() comes from CounterProxy, whose deref() sees the Doubling as a Counter.
    EXPECT_EQ(doubling.Value(), 21);
    const CounterProxy asBase = doubling;
    EXPECT_EQ(asBase, doubling);
    const host::IDisposable asInterface = doubling;
    EXPECT_EQ(asInterface, doubling);
    // Narrowing to CounterProxy loses Twice() but not the object, so as<> can get it back; a plain
    // Counter, below, is refused.
    EXPECT_EQ(asBase.as<sample::DoublingProxy>().Twice(), 42);
    EXPECT_THROW((void)host::gcnew<CounterProxy>(1).as<sample::DoublingProxy>(),
                 host::InvalidCastException);
    // Extending a handle adds members but no second pointer.
    static_assert(sizeof(sample::DoublingProxy) == sizeof(void*));
    static_assert(!std::is_convertible_v<CounterProxy, sample::DoublingProxy>);
}

TEST(HandleTest, FailedConstructionLeavesNothing) {
    const auto createdBefore = host::GC::ObjectsCreated();
    const auto disposedBefore = host::GC::ObjectsDisposed();
    using ThrowingHandle = host::Handle<sample::implementation::Throwing>;
    EXPECT_THROW((void)host::gcnew<ThrowingHandle>(), std::runtime_error);
    // The root part is complete before the constructor's body throws, so the object counts as
    // created. It has to count as disposed too, or the two totals would drift apart with each
    // failed construction.
    EXPECT_EQ(host::GC::ObjectsCreated(), createdBefore + 1);
    EXPECT_EQ(host::GC::ObjectsDisposed(), disposedBefore + 1);
}

TEST(HandleTest, TypeObjectsAreOnePerHandleType) {
    const host::Type list = host::TypeOf<host::List<CounterProxy>>();
    EXPECT_EQ(list, host::TypeOf<host::List<CounterProxy>>());
    EXPECT_NE(list, host::TypeOf<host::List<OtherProxy>>());
    // Names follow the handle type, sample::CounterProxy, not the object class behind it, and a
    // list's name includes that of its element type.
    EXPECT_EQ(host::TypeOf<CounterProxy>().Name(), host::String(u"sample::CounterProxy"));
    EXPECT_EQ(list.Name(), host::String(u"host::List<sample::CounterProxy>"));
}

} // namespace
