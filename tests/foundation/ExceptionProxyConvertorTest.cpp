// Native application errors become ApplicationExceptionProxy, raised whole; other natives do not.
#include <exception>
#include <functional>
#include <new>
#include <stdexcept>
#include <type_traits>

#include <gtest/gtest.h>

#include <interfaceapi/foundation/ApplicationException.h>
#include <interfaceapi/foundation/ApplicationExceptionProxy.h>
#include <interfaceapi/foundation/ArgumentNullExceptionProxy.h>
#include <interfaceapi/foundation/ExceptionProxyConvertor.h>
#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/host/Exception.h>
#include <interfaceapi/host/String.h>
#include <interfaceapi/utility/AString.h>

namespace {

using namespace host::literals;

// Checks how native ApplicationException errors turn into ApplicationExceptionProxy, both through
// translate and by calling GenerateAPIException directly. The converter returns a
// std::exception_ptr and leaves the raising to its caller, so translate rethrows the result. The
// tests send native errors, unrelated exceptions and host exceptions through translate and look at
// what comes out. The last two tests rethrow the converter's result themselves to check object
// identity and null input.
static_assert(std::is_base_of_v<std::exception, ApplicationException>);
// The native and host hierarchies are separate, so a handler for host::Exception does not catch a
// native error that was left untranslated.
static_assert(!std::is_base_of_v<host::Exception, ApplicationException>);
static_assert(std::has_virtual_destructor_v<ApplicationException>);

// A core-library error with a message of its own making.
class DuplicateKeyError : public ApplicationException {
public:
    explicit DuplicateKeyError(const char* key)
        : ApplicationException("duplicate key")
        , m_key(key) {}
    // The text differs on purpose from the "duplicate key" given to the base. For "Arial" the
    // proxy must say "The key 'Arial' is already in the table.", which shows that the override was
    // asked and not the base text.
    AString getMessage() const override {
        return AString(std::u16string(u"The key '") + std::u16string(m_key.view()) +
                       u"' is already in the table.");
    }

private:
    AString m_key;
};

class ReadOnlyError : public ApplicationException {
public:
    // The text mixes an umlaut, a dash and U+1F512, which UTF-16 stores as the two units D83D
    // DD12. A conversion that narrows characters or splits the pair would change it.
    ReadOnlyError()
        : ApplicationException(AString(u"Tabelle schreibgesch\u00fctzt \u2014 \U0001F512")) {}
};

// The envelope's error translation, as the system writes it around every native call.
void translate(const std::function<void()>& nativeCall) {
    try {
        nativeCall();
    } catch (const ApplicationException& e) {
        // The address of e is valid here because the exception object lives while its handler
        // runs. The proxy raised from this handler is not seen by the handlers below, since they
        // guard only the try block.
        std::rethrow_exception(ExceptionProxyConvertor::GenerateAPIException(&e));
    } catch (const host::Exception&) {
        // A bare throw raises the current object again. Writing "throw e" would copy it as a plain
        // host::Exception and lose the derived part.
        throw;
    } catch (...) {
        // Whatever reaches this point, even a thrown int, ends as the same internal error; its own
        // type and text are not passed on.
        throw InternalExceptionProxy(
            FunctionIdProxy(u"unit"_hs, 1, u"operation"_hs),
            u"An unidentified native exception was thrown by internal Oskera code."_hs);
    }
}

TEST(ExceptionProxyConvertor, ApplicationErrorsBecomeProxiesWithTheNativeMessage) {
    struct Case {
        const char* kind;
        std::function<void()> nativeCall;
        std::u16string_view message;
    };
    const Case cases[] = {
        {"base class", [] { throw ApplicationException("The table is locked."); },
         u"The table is locked."},
        {"derived, own text", [] { throw DuplicateKeyError("Arial"); },
         u"The key 'Arial' is already in the table."},
        {"derived, non-ASCII", [] { throw ReadOnlyError(); },
         u"Tabelle schreibgesch\u00fctzt \u2014 \U0001F512"},
        {"empty message", [] { throw ApplicationException(""); }, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        try {
            translate(c.nativeCall);
            ADD_FAILURE() << "nothing thrown";
        } catch (const ApplicationExceptionProxy& e) {
            // The empty-message case needs this check: an empty native message must become an
            // empty string, not a null one.
            EXPECT_FALSE(e.Message().IsNull());
            EXPECT_EQ(e.Message().View(), c.message);
        } catch (...) {
            // Catching everything keeps a wrong type inside the loop, so the failure carries its
            // case name and the next case still runs.
            ADD_FAILURE() << "not an ApplicationExceptionProxy";
        }
    }
}

TEST(ExceptionProxyConvertor, OtherNativeFailuresAreNotTakenForApplicationErrors) {
    // The runtime_error has the same text as the base-class case above, so only the type can
    // decide the outcome.
    const std::function<void()> natives[] = {
        [] { throw std::bad_alloc(); },
        [] { throw std::runtime_error("The table is locked."); },
        [] { throw std::logic_error("broken"); },
        [] { throw 42; },
    };
    for (const auto& nativeCall : natives) {
        EXPECT_THROW(translate(nativeCall), InternalExceptionProxy);
    }
}

TEST(ExceptionProxyConvertor, HostExceptionsPassTheTranslationAsTheSameObject) {
    const ArgumentNullExceptionProxy* thrown = nullptr;
    try {
        translate([&] {
            try {
                throw ArgumentNullExceptionProxy(FunctionIdProxy(u"unit"_hs, 2, u"f"_hs),
                                                 u"exportFontKey"_hs, u"text"_hs);
            } catch (const ArgumentNullExceptionProxy& e) {
                // The bare throw that follows makes no copy, so the outer handler must see this
                // same address.
                thrown = &e;
                throw;
            }
        });
    } catch (const ArgumentNullExceptionProxy& e) {
        EXPECT_EQ(&e, thrown);
        EXPECT_EQ(e.ParameterText(), u"text");
    }
}

TEST(ExceptionProxyConvertor, RethrowingTheResultRaisesOneObjectWhole) {
    const DuplicateKeyError native("Times");
    const std::exception_ptr generated = ExceptionProxyConvertor::GenerateAPIException(&native);
    // Rethrowing a null exception_ptr is undefined behaviour, so the test has to stop here if
    // nothing was generated.
    ASSERT_TRUE(generated);
    const host::Exception* first = nullptr;
    const host::Exception* second = nullptr;
    // Caught as the root class, the object is still the full ApplicationExceptionProxy.
    try {
        std::rethrow_exception(generated);
    } catch (const host::Exception& e) {
        first = &e;
        EXPECT_NE(dynamic_cast<const ApplicationExceptionProxy*>(&e), nullptr);
    }
    try {
        std::rethrow_exception(generated);
    } catch (const host::Exception& e) {
        second = &e;
    }
    // generated still owns the exception, so its storage cannot have been reused between the two
    // rethrows. Equal addresses therefore mean one object, not two copies made in turn at the same
    // place.
    EXPECT_EQ(first, second);
}

TEST(ExceptionProxyConvertor, NoErrorGivenIsAnInternalError) {
    // The statement covers both the call and the rethrow, so it does not tell whether the
    // converter throws or returns the internal error.
    EXPECT_THROW(std::rethrow_exception(ExceptionProxyConvertor::GenerateAPIException(nullptr)),
                 InternalExceptionProxy);
}

} // namespace
