// Function identities and parameter records: cheap stack values, and a text naming the argument.
#include <cstdint>
#include <string_view>
#include <type_traits>

#include <gtest/gtest.h>

#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/foundation/ManagedProxyToNativeOption.h>
#include <interfaceapi/foundation/ManagedProxyToNativeParameter.h>
#include <interfaceapi/host/String.h>

#include "support/AllocationCounter.h"

namespace {

using namespace host::literals;

// Checks that function identities and parameter records keep what they are given, cost no
// allocation when built from literals, and give a text that names the argument, function, file and
// line. A FunctionIdProxy is built first and handed to a ManagedProxyToNativeParameter, which
// returns it through FunctionId. The tests build records from literals, from heap strings and from
// null strings, then read the accessors or search the text from ToString.
static_assert(std::is_same_v<std::underlying_type_t<ManagedProxyToNativeOption>, std::int32_t>);
// Pinning both numbers makes a reordering of the enumerators fail the build.
static_assert(static_cast<std::int32_t>(ManagedProxyToNativeOption::RefuseNull) == 0);
static_assert(static_cast<std::int32_t>(ManagedProxyToNativeOption::AcceptNull) == 1);

// The literals in the allocation test repeat this text and the one in kSetter. They must stay
// identical, because that test compares them with these views.
constexpr std::u16string_view kFile =
    u"source\\foundation\\interfaceapi\\gensrc\\APIExportFontTableProxy";
constexpr std::u16string_view kSetter =
    u"Tavenor::Oskera::Proxy::DB::ExportFontKeyProxy::OriginalFontName::set";

// An empty part is found in any text, so a check passing one would prove nothing.
bool contains(const host::String& text, std::u16string_view part) {
    return text.View().find(part) != std::u16string_view::npos;
}

TEST(ParameterRecord, BuildingFromLiteralsAllocatesNothing) {
    // The counter has to exist before the first identity is built, so that every construction and
    // copy below falls within its count.
    const AllocationCounter allocations;
    const FunctionIdProxy id(
        u"source\\foundation\\interfaceapi\\gensrc\\APIExportFontTableProxy"_hs, 123,
        u"Tavenor::Oskera::Proxy::DB::ExportFontKeyProxy::OriginalFontName::set"_hs);
    const ManagedProxyToNativeParameter record(id, u"originalFontName"_hs,
                                               ManagedProxyToNativeOption::RefuseNull);
    // The envelope's usual form: identity built in place as a temporary.
    const ManagedProxyToNativeParameter inPlace(
        FunctionIdProxy(u"source\\foundation\\interfaceapi\\gensrc\\APIExportFontTableProxy"_hs,
                        124, u"Tavenor::Oskera::Proxy::DB::ExportFontTableProxy::Add"_hs),
        u"exportFontKey"_hs, ManagedProxyToNativeOption::RefuseNull);
    const ManagedProxyToNativeParameter copy = record;
    // The count is read before the other checks, so nothing they or the test framework allocate
    // can be mixed in.
    EXPECT_EQ(allocations.count(), 0);

    EXPECT_EQ(id.File().View(), kFile);
    EXPECT_EQ(id.Line(), 123);
    EXPECT_EQ(id.Function().View(), kSetter);
    // Reading the copy also shows that copying a record carries over the name, the option and the
    // nested identity.
    EXPECT_EQ(copy.ArgName(), u"originalFontName");
    EXPECT_EQ(copy.Option(), ManagedProxyToNativeOption::RefuseNull);
    EXPECT_EQ(copy.FunctionId().Line(), 123);
    EXPECT_EQ(inPlace.FunctionId().Function(),
              u"Tavenor::Oskera::Proxy::DB::ExportFontTableProxy::Add");
}

TEST(ParameterRecord, KeepsTheIdentityWhenBuiltFromHeapStrings) {
    // Copied strings share their buffer; the record stays valid after the originals go.
    ManagedProxyToNativeParameter record(
        FunctionIdProxy(host::String(kFile), -1, host::String(kSetter)), host::String(u"separator"),
        ManagedProxyToNativeOption::AcceptNull);
    EXPECT_EQ(record.FunctionId().File().View(), kFile);
    // A negative line comes back unchanged; the record neither rejects nor clamps it.
    EXPECT_EQ(record.FunctionId().Line(), -1);
    EXPECT_EQ(record.ArgName(), u"separator");
    EXPECT_EQ(record.Option(), ManagedProxyToNativeOption::AcceptNull);
}

TEST(ParameterRecord, TextNamesArgumentOperationAndPlace) {
    struct Case {
        std::u16string_view argName;
        std::u16string_view function;
        std::int32_t line;
        // The expected digits are written out by hand, so the test does not repeat the formatting
        // it checks. The cases include 0 and 2147483647, the largest std::int32_t, which must
        // appear without grouping marks.
        std::u16string_view lineText;
        ManagedProxyToNativeOption option;
    };
    const Case cases[] = {
        {u"originalFontName", kSetter, 123, u"123", ManagedProxyToNativeOption::RefuseNull},
        {u"exportfontKey", u"Tavenor::Oskera::Proxy::DB::ExportFontTableProxy::ContainsKey",
         2147483647, u"2147483647", ManagedProxyToNativeOption::RefuseNull},
        {u"num", u"`anonymous-namespace'::ExportLayerKey_constructor", 0, u"0",
         ManagedProxyToNativeOption::AcceptNull},
    };
    for (const Case& c : cases) {
        const ManagedProxyToNativeParameter record(
            FunctionIdProxy(host::String(kFile), c.line, host::String(c.function)),
            host::String(c.argName), c.option);
        const host::String text = record.ToString();
        // Attaches the whole text to a failure, since a failed substring check alone would not
        // show it.
        SCOPED_TRACE(text.ToUtf8());
        EXPECT_TRUE(contains(text, std::u16string(u"'") + std::u16string(c.argName) + u"'"));
        EXPECT_TRUE(contains(text, c.function));
        EXPECT_TRUE(contains(text, kFile));
        EXPECT_TRUE(contains(text, std::u16string(u"line ") + std::u16string(c.lineText)));
    }
}

TEST(ParameterRecord, TextOfAnEmptyArgumentNameIsStillWellFormed) {
    const ManagedProxyToNativeParameter record(FunctionIdProxy(nullptr, 7, nullptr), u""_hs,
                                               ManagedProxyToNativeOption::RefuseNull);
    const host::String text = record.ToString();
    EXPECT_FALSE(text.IsNull());
    EXPECT_TRUE(contains(text, u"''"));
    EXPECT_TRUE(contains(text, u"line 7"));
}

} // namespace
