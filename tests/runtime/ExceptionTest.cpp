// Host exceptions: messages, the class hierarchy, and rethrow keeping the very object.
#include <exception>
#include <gtest/gtest.h>
#include <interfaceapi/host/Exception.h>
#include <type_traits>

namespace {

using namespace host::literals;

static_assert(!std::is_base_of_v<std::exception, host::Exception>);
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
            thrown = &error;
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
        saved = std::current_exception();
    }
    const host::Exception* first = nullptr;
    for (int i = 0; i < 2; ++i) {
        try {
            std::rethrow_exception(saved);
        } catch (const host::Exception& error) {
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

} // namespace
