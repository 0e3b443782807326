// Host strings to and from AString: cut at the first U+0000, units unchanged, null handling.
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include <interfaceapi/foundation/ArgumentNullExceptionProxy.h>
#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/foundation/ManagedProxyToNativeParameter.h>
#include <interfaceapi/host/String.h>
#include <interfaceapi/utility/AString.h>

#include "API/OskeraAPIFoundation/Source/APIAStringProxyTypeConverter.h"
#include "API/OskeraAPIFoundation/Source/InternalAPITypeConverter.h"

namespace {

using namespace host::literals;
using namespace std::literals;

struct UnitsCase {
    const char* name;
    // The sv suffix takes the length from the literal, so u"ab\0cd"sv holds five units. A view
    // built from the bare pointer would stop after two, and the cut would never be tested.
    std::u16string_view host;   // what the caller passes (may hold U+0000)
    std::u16string_view native; // what the native side must receive
};

// Units cross as they are: no normalisation, no validation; only the first NUL ends them.
constexpr UnitsCase kToNative[] = {
    {"plain", u"Arial"sv, u"Arial"sv},
    {"empty", u""sv, u""sv},
    {"cut at embedded NUL", u"ab\0cd"sv, u"ab"sv},
    {"leading NUL gives empty", u"\0abc"sv, u""sv},
    {"unpaired high surrogate", u"a\xD800z"sv, u"a\xD800z"sv},
    {"unpaired low surrogate at end", u"a\xDC00"sv, u"a\xDC00"sv},
    {"reversed surrogates", u"\xDC00\xD800"sv, u"\xDC00\xD800"sv},
    {"surrogate pair", u"\xD83D\xDE00"sv, u"\xD83D\xDE00"sv},
};

// Builds the record that a generated setter would pass along. Tests vary only the option; the name
// and function identity stay fixed so that the refusal test can tell which parts of an exception
// come from here.
ManagedProxyToNativeParameter record(ManagedProxyToNativeOption option) {
    return ManagedProxyToNativeParameter(
        FunctionIdProxy(
            u"source\\foundation\\interfaceapi\\gensrc\\APIExportFontTableProxy"_hs, 77,
            u"Tavenor::Oskera::Proxy::DB::ExportFontKeyProxy::OriginalFontName::set"_hs),
        u"originalFontName"_hs, option);
}

TEST(StringToNative, EveryRouteCopiesUnitsUpToTheFirstNul) {
    const ManagedProxyToNativeParameter refuse = record(ManagedProxyToNativeOption::RefuseNull);
    for (const UnitsCase& c : kToNative) {
        SCOPED_TRACE(c.name);
        const host::String managed(c.host);

        // This route takes no record, so it has no way to be told to refuse a null.
        EXPECT_EQ(AString(managed).view(), c.native) << "exported AString constructor";

        // The old content shows that the converter replaces the target rather than appending to it
        // or skipping it. For "leading NUL gives empty" the target must go from "previous" to no
        // units at all.
        AString target(u"previous");
        APIAStringProxyTypeConverter::ManagedToNative(managed, target, &refuse);
        EXPECT_EQ(target.view(), c.native) << "string converter";

        AString viaFamily(u"previous");
        InternalAPITypeConverter::ManagedToNative(managed, viaFamily, &refuse);
        EXPECT_EQ(viaFamily.view(), c.native) << "converter family";
    }
}

// The constructor turns null into an empty string, while the converters either refuse a null or
// leave their target as it was.
TEST(StringToNative, NullHostStringGivesEmptyAString) {
    EXPECT_TRUE(AString(host::String()).isEmpty());
}

TEST(StringFromNative, CopiesUnitsUpToTheFirstNulAndIsNeverNull) {
    for (const UnitsCase& c : kToNative) {
        SCOPED_TRACE(c.name);
        AString native;
        // Assigned by pointer and length so that the native string really contains the U+0000. For
        // "ab\0cd" it holds five units, the host string gets two, and the last check finds the
        // five still in place.
        native.assign(c.host.data(), c.host.size());

        const host::String managed = APIAStringProxyTypeConverter::NativeToManaged(native);
        // This matters most where no units survive: the result is then an empty string, which
        // callers can tell from null.
        EXPECT_FALSE(managed.IsNull());
        EXPECT_EQ(managed.View(), c.native);
        EXPECT_EQ(InternalAPITypeConverter::NativeToManaged<host::String>(native).View(), c.native);
        EXPECT_EQ(native.view(), c.host) << "the native string is not changed";
    }
}

TEST(StringToNative, NullUnderRefuseNullRaisesTheConvertersIdentityWithTheRecordsNameAndText) {
    const ManagedProxyToNativeParameter refuse = record(ManagedProxyToNativeOption::RefuseNull);
    AString target(u"untouched");
    try {
        APIAStringProxyTypeConverter::ManagedToNative(host::String(), target, &refuse);
        // Fatal, so the test ends here if nothing was thrown.
        FAIL() << "a null string under RefuseNull must be refused";
    } catch (const ArgumentNullExceptionProxy& e) {
        EXPECT_EQ(e.FunctionId().File(),
                  u"Source\\API\\OskeraAPIFoundation\\Source\\APIAStringProxyTypeConverter"_hs);
        EXPECT_EQ(e.FunctionId().Function(), u"APIAStringProxyTypeConverter::ManagedToNative"_hs);
        EXPECT_GT(e.FunctionId().Line(), 0);
        EXPECT_NE(e.FunctionId().Line(), refuse.FunctionId().Line())
            << "the identity is the converter's own, not the operation's";
        // The argument name and the parameter text, unlike the identity, come from the record.
        EXPECT_EQ(e.ArgumentName(), u"originalFontName"_hs);
        EXPECT_EQ(e.ParameterText(), refuse.ToString());
    }
    // The refusal comes before any write, so the caller's string keeps its content when the
    // exception is thrown.
    EXPECT_EQ(target.view(), u"untouched");
}

TEST(StringToNative, NullWithoutRefusalLeavesTheTargetUntouched) {
    const ManagedProxyToNativeParameter accept = record(ManagedProxyToNativeOption::AcceptNull);
    // Any option other than AcceptNull refuses; AcceptNull and "no record" accept.
    const std::optional<ManagedProxyToNativeParameter> records[] = {accept, std::nullopt};
    for (const auto& r : records) {
        SCOPED_TRACE(r ? "AcceptNull" : "no record");
        // Points into the array element, which the loop visits by reference, so the pointer stays
        // valid for the whole pass. An empty optional becomes a null pointer, meaning no record.
        const ManagedProxyToNativeParameter* const p = r ? &*r : nullptr;
        AString target(u"untouched");
        APIAStringProxyTypeConverter::ManagedToNative(host::String(nullptr), target, p);
        // Checked after each route, so a failure shows which converter wrote to the target.
        EXPECT_EQ(target.view(), u"untouched");
        InternalAPITypeConverter::ManagedToNative(host::String(nullptr), target, p);
        EXPECT_EQ(target.view(), u"untouched");
    }
}

// Only null counts as missing. An empty string is a value and overwrites the target even under
// RefuseNull.
TEST(StringToNative, EmptyIsNeverRefused) {
    const ManagedProxyToNativeParameter refuse = record(ManagedProxyToNativeOption::RefuseNull);
    AString target(u"previous");
    APIAStringProxyTypeConverter::ManagedToNative(u""_hs, target, &refuse);
    EXPECT_TRUE(target.isEmpty());
}

} // namespace
