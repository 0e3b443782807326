// The exception proxies are host exceptions that keep what they were built from.
#include <functional>
#include <type_traits>

#include <gtest/gtest.h>

#include <interfaceapi/foundation/ApplicationExceptionProxy.h>
#include <interfaceapi/foundation/ArgumentNullExceptionProxy.h>
#include <interfaceapi/foundation/ExceptionProxy.h>
#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/foundation/InternalExceptionProxy.h>
#include <interfaceapi/foundation/InvalidObjectExceptionProxy.h>
#include <interfaceapi/host/Exception.h>
#include <interfaceapi/host/String.h>

namespace {

using namespace host::literals;

// Checks that the exception proxies can be thrown as host exceptions and still give back what they
// were built from. The static assertions pin the class relations that let one base-class handler
// take several kinds. The tests then throw or copy proxies, read them back through a base
// reference or the copy, and compare each part with the constructor arguments. Identities go
// through expectIdentity, so file, line and function are checked alike everywhere.
static_assert(std::is_base_of_v<host::Exception, ExceptionProxy>);
static_assert(std::is_base_of_v<ExceptionProxy, ArgumentNullExceptionProxy>);
static_assert(std::is_base_of_v<ExceptionProxy, InternalExceptionProxy>);
static_assert(std::is_base_of_v<ExceptionProxy, InvalidObjectExceptionProxy>);
static_assert(std::is_base_of_v<host::Exception, ApplicationExceptionProxy>);
// C++ calls std::terminate when copying an exception into a by-value catch parameter throws.
// Copying these classes must therefore not fail, even with strings inside.
static_assert(std::is_nothrow_copy_constructible_v<ArgumentNullExceptionProxy> &&
              std::is_nothrow_copy_constructible_v<InternalExceptionProxy> &&
              std::is_nothrow_copy_constructible_v<InvalidObjectExceptionProxy> &&
              std::is_nothrow_copy_constructible_v<ApplicationExceptionProxy>);

const FunctionIdProxy
    kWeakCheck(u"source\\foundation\\interfaceapi\\source\\InterfaceAPIManagedWeakPointer"_hs, 88,
               u"validateManagedInstance"_hs);

// Taking the base class lets one helper serve every ExceptionProxy kind. The checks are EXPECT,
// not ASSERT, so one run reports each part that differs.
void expectIdentity(const ExceptionProxy& e, const FunctionIdProxy& expected) {
    EXPECT_EQ(e.FunctionId().File(), expected.File());
    EXPECT_EQ(e.FunctionId().Line(), expected.Line());
    EXPECT_EQ(e.FunctionId().Function(), expected.Function());
}

TEST(ExceptionProxies, ProxiesWithAMessageKeepIdentityAndMessageThroughAThrow) {
    struct Case {
        const char* kind;
        std::function<void()> raise;
        host::String message;
    };
    const Case cases[] = {
        {"internal",
         [] {
             throw InternalExceptionProxy(
                 kWeakCheck,
                 u"An unidentified native exception was thrown by internal Oskera code."_hs);
         },
         u"An unidentified native exception was thrown by internal Oskera code."_hs},
        {"invalid object",
         [] {
             throw InvalidObjectExceptionProxy(kWeakCheck, u"The managed object is not valid."_hs);
         },
         u"The managed object is not valid."_hs},
        {"empty message", [] { throw InternalExceptionProxy(kWeakCheck, u""_hs); }, u""_hs},
    };
    // An exception of another type is not caught in this loop; it leaves the test body, and the
    // remaining cases do not run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        try {
            c.raise();
            // Reached only if raise returns. Without it, a case that throws nothing would pass
            // unnoticed.
            ADD_FAILURE() << "nothing thrown";
        } catch (const ExceptionProxy& e) {
            expectIdentity(e, kWeakCheck);
            // The last case expects an empty text, so the message must come back as given and not
            // be replaced by a default.
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(ExceptionProxies, ArgumentNullWithoutRecordNamesTheArgument) {
    const FunctionIdProxy check(
        u"source\\foundation\\interfaceapi\\gensrc\\APIExportFontTableProxy"_hs, 40,
        u"Tavenor::Oskera::Proxy::DB::ExportFontTableProxy::Count::get"_hs);
    try {
        // The two-argument form passes no parameter text, which is why ParameterText is expected
        // to be null further down.
        throw ArgumentNullExceptionProxy(check, u"ExportFontTableProxy"_hs);
    } catch (const host::Exception& caught) {
        // The pointer form of dynamic_cast yields null on a mismatch, where the reference form
        // would throw std::bad_cast out of the handler.
        const auto* e = dynamic_cast<const ArgumentNullExceptionProxy*>(&caught);
        // This must be an ASSERT, because the lines below dereference e.
        ASSERT_NE(e, nullptr);
        expectIdentity(*e, check);
        EXPECT_EQ(e->ArgumentName(), u"ExportFontTableProxy");
        EXPECT_TRUE(e->ParameterText().IsNull());
        // Only the start and the end are fixed, so the wording between the sentence and the
        // argument name may change without breaking this test.
        EXPECT_TRUE(e->Message().View().starts_with(u"Value cannot be null."));
        EXPECT_TRUE(e->Message().View().ends_with(u"ExportFontTableProxy"));
    }
}

TEST(ExceptionProxies, ArgumentNullWithRecordKeepsItsText) {
    const FunctionIdProxy converter(
        u"Source\\API\\OskeraAPIFoundation\\Source\\APIAStringProxyTypeConverter"_hs, 61,
        u"APIAStringProxyTypeConverter::ManagedToNative"_hs);
    const host::String text(u"argument 'originalFontName' of ...::OriginalFontName::set");
    const ArgumentNullExceptionProxy e(converter, u"originalFontName"_hs, text);
    // All checks below read the copy, so they fail if copying drops the identity, the argument
    // name or the record text.
    const ArgumentNullExceptionProxy copy = e;
    expectIdentity(copy, converter);
    EXPECT_EQ(copy.ArgumentName(), u"originalFontName");
    EXPECT_EQ(copy.ParameterText(), text);
    EXPECT_TRUE(copy.Message().View().ends_with(u"originalFontName"));
}

TEST(ExceptionProxies, ApplicationProxyCarriesItsMessage) {
    try {
        throw ApplicationExceptionProxy(host::String(u"The font table is read-only."));
    } catch (const host::Exception& e) {
        EXPECT_NE(dynamic_cast<const ApplicationExceptionProxy*>(&e), nullptr);
        // Message is called through host::Exception, so a handler that knows only the root class
        // still gets the text.
        EXPECT_EQ(e.Message(), u"The font table is read-only.");
    }
}

} // namespace
