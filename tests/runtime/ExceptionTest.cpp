// Host exceptions: messages, the class hierarchy, and rethrow keeping the very object.
#include <exception>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include <interfaceapi/host/Exception.h>
#include <interfaceapi/host/String.h>

namespace {

using namespace host::literals;

// The assertions fix at compile time the inheritance that the handlers below depend on, because
// exceptions are thrown as concrete types and caught through base references. At run time the
// tests compare addresses across rethrows, read the text of default-constructed exceptions, and
// compare what() with bytes written out by hand. The tests share no state, so their order does not
// matter.
static_assert(std::is_base_of_v<std::exception, host::Exception>);
static_assert(std::is_base_of_v<host::Exception, host::NullReferenceException>);
static_assert(std::is_base_of_v<host::Exception, host::InvalidCastException>);
static_assert(std::is_base_of_v<host::Exception, host::ArgumentOutOfRangeException>);
static_assert(std::is_base_of_v<host::Exception, host::InvalidOperationException>);
static_assert(std::is_copy_constructible_v<host::Exception>);

TEST(ExceptionTest, RethrowKeepsTheSameObject) {
    const host::Exception* thrown = nullptr;
    try {
        try {
            throw host::InvalidCastException(u"first"_hs);
        } catch (const host::Exception& error) {
            // Only the address is kept. It can be compared in the outer handler because the
            // exception lives on until that handler ends.
            thrown = &error;
            // A bare throw passes on the current object with its dynamic type; throwing error by
            // name would copy it, sliced to host::Exception, and the outer handler would not
            // match.
            throw;
        }
    } catch (const host::InvalidCastException& error) {
        EXPECT_EQ(&error, thrown);
        EXPECT_EQ(error.Message(), u"first"_hs);
    }

    std::exception_ptr saved;
    try {
        throw host::NullReferenceException();
    } catch (...) {
        // The exception_ptr shares ownership, so the exception outlives this handler and the
        // address in first stays valid between the two passes below.
        saved = std::current_exception();
    }
    const host::Exception* first = nullptr;
    for (int i = 0; i < 2; ++i) {
        try {
            std::rethrow_exception(saved);
        } catch (const host::Exception& error) {
            // On pass 0 first is null and the check holds; on pass 1 it has the address from pass
            // 0, so a copy would fail.
            EXPECT_TRUE(first == nullptr || first == &error);
            first = &error;
            EXPECT_EQ(error.Message(), u"Object reference not set to an instance of an object."_hs);
        }
    }
}

TEST(ExceptionTest, DefaultMessagesAreNotNull) {
    EXPECT_FALSE(host::NullReferenceException().Message().IsNull());
    EXPECT_FALSE(host::InvalidCastException().Message().IsNull());
    EXPECT_FALSE(host::ArgumentOutOfRangeException().Message().IsNull());
    EXPECT_FALSE(host::InvalidOperationException().Message().IsNull());
    const host::Exception copy = host::Exception(host::String(u"copied"));
    EXPECT_EQ(copy.Message(), u"copied"_hs);
}

// what() is the message in UTF-8, the same text as Message().ToUtf8(), for callers that catch
// std::exception; it stays valid in a copy made afterwards, and after the original is gone.
TEST(ExceptionTest, WhatIsTheMessageInUtf8) {
    struct Case {
        const char* name;
        host::String message;
        std::string what;
    };
    // U+FF2D takes three bytes, EF BC AD; U+1F512, a surrogate pair in UTF-16, takes four, F0 9F
    // 94 92; the lone 0xD800 becomes U+FFFD, EF BF BD. Literals are split before b because b is a
    // hex digit and would join the escape.
    const Case cases[] = {
        {"ASCII", host::String(u"Specified cast is not valid."), "Specified cast is not valid."},
        {"beyond ASCII", host::String(u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF \U0001F512"),
         "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF "
         "\xF0\x9F\x94\x92"},
        {"unpaired surrogate",
         host::String(std::u16string_view(u"a\xD800"
                                          u"b",
                                          3)),
         "a\xEF\xBF\xBD"
         "b"},
        {"null message", host::String(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string caught;
        std::string copied;
        try {
            throw host::InvalidOperationException(c.message);
        } catch (const std::exception& error) {
            caught = error.what();
            // The cast to the concrete type keeps the copy from being sliced to std::exception,
            // which would lose the message.
            const auto copy = dynamic_cast<const host::InvalidOperationException&>(error);
            copied = copy.what();
        }
        EXPECT_EQ(caught, c.what);
        EXPECT_EQ(copied, c.what);
        EXPECT_EQ(caught, c.message.ToUtf8());
    }
}

} // namespace
