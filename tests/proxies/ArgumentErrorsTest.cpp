// Null arguments and null handles: which argument an error names, with which identity.
#include <cstdint>
#include <limits>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include <interfaceapi/foundation/ArgumentNullExceptionProxy.h>
#include <interfaceapi/foundation/ManagedProxyToNativeParameter.h>

#include "Expectations.h"

namespace proxies_test {
namespace {

using namespace Tavenor::Oskera::Proxy::DB;

// Every argument that can be refused for being null, spelled as the proxies declare it.
struct RefusableArgument {
    // Full name of the operation as the identity table records it. The string is owned because
    // memberFunction and constructionFunction build it at run time; the views beside it point at
    // literals, so they outlive the local tables the rows are made from.
    std::u16string function;
    // Tells apart constructors that share one function name: the value and copy constructors of
    // ExportFontKey differ here only. Setters and methods carry None.
    identity::Construction construction;
    // The class whose operation is run. The first test also takes from it the subject to run on
    // and the native class whose live instances it counts.
    std::u16string_view proxyClass;
    std::u16string_view argument;
    // The proxy class whose converter refuses a null proxy argument; empty for strings and
    // lists, which the string converter and the list conversion refuse.
    std::u16string_view convertedBy = {};
};

// The expected list, written by hand so that it does not depend on identity::kOperations. One test
// provokes the error for each row, another compares the rows with the records of the table as a
// set, so a new refusable argument needs a row here as well as a record there. The spelling of
// each argument is compared exactly, capitals included.
std::vector<RefusableArgument> refusableArguments() {
    struct Class {
        std::u16string_view proxy;
        std::u16string_view native;
        std::u16string_view property; // the string property, or empty
        std::u16string_view argument; // its setter's and the value constructor's argument
    };
    const Class classes[] = {
        {u"ExportFontKeyProxy", u"ExportFontKey", u"OriginalFontName", u"originalFontName"},
        {u"ExportFontInfoProxy", u"ExportFontInfo", u"DestinationFontName", u"destinationFontName"},
        {u"ExportLinetypeKeyProxy", u"ExportLinetypeKey", u"OriginalLinetypeName",
         u"originalLinetypeName"},
        {u"ExportLinetypeInfoProxy", u"ExportLinetypeInfo", u"DestinationLinetypeName",
         u"destinationLinetypeName"},
        {u"ExportLineweightKeyProxy", u"ExportLineweightKey", u"", u""},
        {u"ExportLineweightInfoProxy", u"ExportLineweightInfo", u"DestinationLineweightName",
         u"destinationLineweightName"},
        // The pattern key's type comes first but cannot be null; only the name is refused.
        {u"ExportPatternKeyProxy", u"ExportPatternKey", u"OriginalFillPatternName",
         u"originalFillPatternName"},
        {u"ExportPatternInfoProxy", u"ExportPatternInfo", u"DestinationPatternName",
         u"destinationPatternName"},
    };
    std::vector<RefusableArgument> rows;
    // A class with a string property gives three rows: its setter, its value constructor and its
    // copy constructor. ExportLineweightKeyProxy has an empty property and gives only the copy
    // row, because its value is an integer, which cannot be null. The eight classes therefore give
    // 7 * 3 + 1 = 22 rows.
    for (const Class& c : classes) {
        if (!c.property.empty()) {
            rows.push_back({memberFunction(c.proxy, std::u16string(c.property) + u"::set"),
                            identity::Construction::None, c.proxy, c.argument});
            rows.push_back({constructionFunction(c.native), identity::Construction::Value, c.proxy,
                            c.argument});
        }
        // The source of a copy is a proxy of the same class, so the class is both the one
        // constructed and the one whose converter refuses the null.
        rows.push_back({constructionFunction(c.native), identity::Construction::Copy, c.proxy,
                        u"other", c.proxy});
    }
    // The layer family: no copy constructors; modifiers and modifier lists for the info.
    const auto set = [](std::u16string_view proxy, std::u16string_view property) {
        return memberFunction(proxy, std::u16string(property) + u"::set");
    };
    constexpr std::u16string_view modifier = u"LayerModifierProxy";
    constexpr std::u16string_view key = u"ExportLayerKeyProxy";
    constexpr std::u16string_view info = u"ExportLayerInfoProxy";
    const auto value = identity::Construction::Value;
    const auto none = identity::Construction::None;
    rows.push_back({set(modifier, u"Separator"), none, modifier, u"separator"});
    rows.push_back({constructionFunction(u"LayerModifier"), value, modifier, u"separator"});
    rows.push_back({set(key, u"CategoryName"), none, key, u"categoryName"});
    rows.push_back({set(key, u"SubCategoryName"), none, key, u"subCategoryName"});
    // These two rows have the same function and construction and differ in the argument alone,
    // which is why the argument has to be part of the key when rows are compared as a set.
    rows.push_back({constructionFunction(u"ExportLayerKey"), value, key, u"categoryName"});
    rows.push_back({constructionFunction(u"ExportLayerKey"), value, key, u"subCategoryName"});
    rows.push_back({set(info, u"ColorName"), none, info, u"colorName"});
    rows.push_back({set(info, u"LayerName"), none, info, u"layerName"});
    rows.push_back({set(info, u"CutLayerName"), none, info, u"cutLayerName"});
    for (const std::u16string_view method : {u"AddLayerModifier", u"AddCutLayerModifier",
                                             u"RemoveLayerModifier", u"RemoveCutLayerModifier"}) {
        // The operation belongs to the info but the modifier's converter refuses the argument, so
        // the two class columns differ. All four methods name it layerModifier, the cut-layer ones
        // too.
        rows.push_back({memberFunction(info, method), none, info, u"layerModifier", modifier});
    }
    // The converter column stays empty for a list: the refusal comes from the shared list
    // conversion, which is checked against one fixed identity.
    rows.push_back({memberFunction(info, u"SetLayerModifiers"), none, info, u"layermodifiers"});
    rows.push_back(
        {memberFunction(info, u"SetCutLayerModifiers"), none, info, u"cutLayermodifiers"});
    // The tables: ContainsKey of the font, pattern and layer tables spells the family in lower
    // case.
    struct Table {
        std::u16string_view proxy;
        std::u16string_view lookup;
        std::u16string_view key;
        std::u16string_view info;
        // Kept apart from keyArgument because the two can differ in case within one table:
        // exportfontKey for ContainsKey but exportFontKey for the other members. The linetype and
        // lineweight tables have the same spelling in both columns.
        std::u16string_view containsKeyArgument;
        std::u16string_view keyArgument;
        std::u16string_view infoArgument;
    };
    const Table tables[] = {
        {u"ExportFontTableProxy", u"GetExportFontInfo", u"ExportFontKeyProxy",
         u"ExportFontInfoProxy", u"exportfontKey", u"exportFontKey", u"exportFontInfo"},
        {u"ExportLinetypeTableProxy", u"GetExportLinetypeInfo", u"ExportLinetypeKeyProxy",
         u"ExportLinetypeInfoProxy", u"exportLinetypeKey", u"exportLinetypeKey",
         u"exportLinetypeInfo"},
        {u"ExportLineweightTableProxy", u"GetExportLineweightInfo", u"ExportLineweightKeyProxy",
         u"ExportLineweightInfoProxy", u"exportLineweightKey", u"exportLineweightKey",
         u"exportLineweightInfo"},
        {u"ExportPatternTableProxy", u"GetExportPatternInfo", u"ExportPatternKeyProxy",
         u"ExportPatternInfoProxy", u"exportpatternKey", u"exportPatternKey", u"exportPatternInfo"},
        {u"ExportLayerTableProxy", u"GetExportLayerInfo", u"ExportLayerKeyProxy",
         u"ExportLayerInfoProxy", u"exportlayerKey", u"exportLayerKey", u"exportLayerInfo"},
    };
    // Each table gives five rows, 25 for the five tables. Add appears twice because either of its
    // arguments can be null, and the second row names the info's converter instead of the key's.
    for (const Table& t : tables) {
        const auto row = [&](std::u16string_view member, std::u16string_view argument,
                             std::u16string_view convertedBy) {
            rows.push_back({memberFunction(t.proxy, member), none, t.proxy, argument, convertedBy});
        };
        row(u"ContainsKey", t.containsKeyArgument, t.key);
        row(t.lookup, t.keyArgument, t.key);
        row(u"Add", t.keyArgument, t.key);
        row(u"Add", t.infoArgument, t.info);
        row(u"Remove", t.keyArgument, t.key);
    }
    return rows;
}

// Finds the runnable case for a row; the function name alone would be ambiguous for constructors.
// When nothing matches, the failure is recorded without ending the test, and the first case is
// returned only so that there is something to refer to. Errors reported after that message concern
// the wrong operation.
const OperationCase& caseOf(const std::u16string& function, identity::Construction construction) {
    for (const OperationCase& operation : operationCases()) {
        if (operation.function == function && operation.construction == construction) {
            return operation;
        }
    }
    ADD_FAILURE() << "no case for " << utf8(function);
    return operationCases().front();
}

// Position of the argument among the operation's parameter records, counted from 0, or -1 when no
// record has exactly that name. The caller passes the position on to the operation to choose which
// argument is null.
int parameterIndex(const identity::Operation& row, std::u16string_view argument) {
    for (std::size_t i = 0; i < row.parameters.size(); ++i) {
        if (row.parameters[i].argumentName == argument) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// For each row, runs the real operation with just that argument null, then checks three sources
// separately: the argument name from the row, the function identity from whichever converter
// refused, and the parameter text from the operation's own record.
TEST(ArgumentErrors, NullArgumentNamesTheDeclaredArgumentWithTheConverterIdentity) {
    for (const RefusableArgument& expected : refusableArguments()) {
        SCOPED_TRACE(utf8(expected.function) + " / " + utf8(expected.argument));
        const OperationCase& operation = caseOf(expected.function, expected.construction);
        const identity::Operation& row = identityOf(operation);
        const int index = parameterIndex(row, expected.argument);
        // Must end the test here: -1 cast to std::size_t on the next line would become a huge
        // index.
        ASSERT_GE(index, 0) << "no parameter record names the argument";
        const identity::ParameterRecord& record = row.parameters[static_cast<std::size_t>(index)];
        const ClassCase& cls = classCase(expected.proxyClass);
        const Subject subject(cls);
        // Counted after the subject is made, so that whatever the subject holds is in both counts
        // and only objects made by the refused call can show as a difference.
        const std::int64_t liveBefore = interface_diagnostics::liveInstances(cls.nativeClass);

        const auto raised =
            raisedBy<ArgumentNullExceptionProxy>([&] { operation.run(subject.get(), index); });
        ASSERT_TRUE(raised.has_value());
        EXPECT_EQ(raised->ArgumentName(), host::String(expected.argument));
        // The converter raises with its own identity; the record contributes name and text.
        if (record.kind == identity::ArgumentKind::String) {
            // Strings share one converter, so its file and function are constants. The line is not
            // compared here, nor for lists, while a proxy's converter is checked with its line as
            // well.
            EXPECT_EQ(raised->FunctionId().File(), host::String(kStringConverterFile));
            EXPECT_EQ(raised->FunctionId().Function(), host::String(kStringConverterFunction));
        } else if (record.kind == identity::ArgumentKind::List) {
            EXPECT_EQ(raised->FunctionId().File(), host::String(kListConverterFile));
            EXPECT_EQ(raised->FunctionId().Function(), host::String(kListConverterFunction));
        } else {
            // Each proxy class has its own converter, so the expected identity depends on the row.
            // For ExportFontKeyProxy the function must read
            // APIExportFontKeyProxyTypeConverter::ManagedToNative; checking that first shows that
            // the right record was looked up before its line is relied on.
            const identity::Operation& converter = converterOf(expected.convertedBy);
            EXPECT_EQ(converter.function, u"API" + std::u16string(expected.convertedBy) +
                                              u"TypeConverter::ManagedToNative");
            expectIdentity(raised->FunctionId(),
                           {converter.file, converter.function, converter.raiseLine});
        }
        // Rebuilds the parameter description from the operation's file and function and the
        // record's own line, not from the converter's. Its text must equal the one in the error,
        // which ties the error to the call that passed the null.
        const ManagedProxyToNativeParameter built(
            FunctionIdProxy(host::String(row.file), record.line, host::String(row.function)),
            host::String(expected.argument), ManagedProxyToNativeOption::RefuseNull);
        EXPECT_EQ(raised->ParameterText(), built.ToString());
        // Matters most for constructors: one that created its native object before converting the
        // argument, and did not destroy it on refusal, would raise the count by one.
        EXPECT_EQ(interface_diagnostics::liveInstances(cls.nativeClass), liveBefore)
            << "a refused argument must not leave a native object behind";
    }
}

// Compares the hand-written rows with the whole identity table in both directions: a row without a
// record fails, and so does a refusable record without a row. Being sets, they do not show a row
// that is listed twice.
TEST(ArgumentErrors, OnlyStringsAndProxiesCanBeRefused) {
    std::set<std::tuple<std::u16string, identity::Construction, std::u16string>> expected;
    for (const RefusableArgument& row : refusableArguments()) {
        expected.emplace(row.function, row.construction, std::u16string(row.argument));
    }
    std::set<std::tuple<std::u16string, identity::Construction, std::u16string>> refused;
    for (const identity::Operation& row : identity::kOperations) {
        for (const identity::ParameterRecord& record : row.parameters) {
            // Integers and enumerations have no null state, so their records must say AcceptNull.
            // Every other kind must say RefuseNull and is collected for the comparison at the end.
            const bool isValue = record.kind == identity::ArgumentKind::Int32 ||
                                 record.kind == identity::ArgumentKind::Enum;
            EXPECT_EQ(record.option, isValue ? ManagedProxyToNativeOption::AcceptNull
                                             : ManagedProxyToNativeOption::RefuseNull)
                << utf8(row.function) << " / " << utf8(record.argumentName);
            if (!isValue) {
                refused.emplace(std::u16string(row.function), row.construction,
                                std::u16string(record.argumentName));
            }
        }
    }
    EXPECT_EQ(refused, expected);
}

// Makes two things wrong at once, a null handle and a null argument, so that the error raised
// reveals which check runs first. If arguments were converted before the handle was checked, the
// error would name the argument instead of the class.
TEST(ArgumentErrors, NullHandleReportsTheClassBeforeANullArgument) {
    for (const OperationCase& operation : operationCases()) {
        const identity::Operation& row = identityOf(operation);
        // A line of 0 marks an operation without a handle check, for which this order has no
        // meaning.
        if (row.instanceCheckLine == 0) {
            continue;
        }
        SCOPED_TRACE(describe(operation));
        // Stays -1 when the operation has no refusable parameter, and then only the handle is
        // null. With several such parameters the loop keeps the last one.
        int nullArgument = -1;
        for (std::size_t i = 0; i < row.parameters.size(); ++i) {
            if (row.parameters[i].option == ManagedProxyToNativeOption::RefuseNull) {
                nullArgument = static_cast<int>(i);
            }
        }
        const auto raised = raisedBy<ArgumentNullExceptionProxy>(
            [&] { operation.run(host::Object(), nullArgument); });
        ASSERT_TRUE(raised.has_value());
        EXPECT_EQ(raised->ArgumentName(), host::String(operation.proxyClass));
        // No parameter record takes part in the handle check, so the text must be null, unlike the
        // text of a refused argument.
        EXPECT_TRUE(raised->ParameterText().IsNull());
        // The operation itself raises this error, so the identity is its own and the line is that
        // of the handle check, not raiseLine.
        expectIdentity(raised->FunctionId(), {row.file, row.function, row.instanceCheckLine});
    }
}

TEST(ArgumentErrors, NullObjectInPointerConstructorNamesObject) {
    for (const OperationCase& operation : operationCases()) {
        const identity::Operation& row = identityOf(operation);
        if (row.kind != identity::OperationKind::PointerConstructor) {
            continue;
        }
        SCOPED_TRACE(describe(operation));
        // A constructor's full name repeats the class name, as in
        // ExportFontKeyProxy::ExportFontKeyProxy, hence the same name given as both class and
        // member.
        EXPECT_EQ(row.function, memberFunction(operation.proxyClass, operation.proxyClass));
        const auto raised =
            raisedBy<ArgumentNullExceptionProxy>([&] { operation.run(host::Object(), 0); });
        ASSERT_TRUE(raised.has_value());
        EXPECT_EQ(raised->ArgumentName(), host::String(u"object"));
        // The constructor refuses the null itself, without a converter, so file, function and line
        // all come from its own row.
        expectIdentity(raised->FunctionId(), {row.file, row.function, row.raiseLine});
    }
}

TEST(ArgumentErrors, IntegerSetterAndConstructorAcceptEveryValue) {
    for (const std::int32_t value : {0, -1, 1, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max()}) {
        SCOPED_TRACE(value);
        const auto key = host::gcnew<ExportLineweightKeyProxy>(value);
        EXPECT_EQ(key.OriginalLineweight(), value);
        // Starts from 5, which is none of the values tried, so a setter that did nothing would
        // fail for each of them.
        const auto other = host::gcnew<ExportLineweightKeyProxy>(std::int32_t{5});
        other.OriginalLineweight(value);
        EXPECT_EQ(other.OriginalLineweight(), value);
        key.Dispose();
        other.Dispose();
    }
}

TEST(ArgumentErrors, EnumerationSetterAndConstructorAcceptEveryNumber) {
    for (const std::int32_t number : {0, 1, -1, 12345, std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max()}) {
        SCOPED_TRACE(number);
        // The cast carries the number over without checking that it names an enumerator, which is
        // how numbers outside the enumeration reach the proxy.
        const auto type = static_cast<FillPatternTargetProxy>(number);
        // The name has to be a real string, since a null one would be refused and the type would
        // never be tested.
        const auto key = host::gcnew<ExportPatternKeyProxy>(type, host::String(u"Hatch"));
        EXPECT_EQ(key.OriginalFillPatternType(), type);
        // The starting type is whatever the default constructor sets. It can equal at most one of
        // the six numbers, so a setter that did nothing would still fail for the other five.
        const auto other = host::gcnew<ExportPatternKeyProxy>();
        other.OriginalFillPatternType(type);
        EXPECT_EQ(other.OriginalFillPatternType(), type);
        key.Dispose();
        other.Dispose();
    }
}

// Spells the names out in full instead of building them with memberFunction and
// constructionFunction. The other tests use those helpers to form what they expect, so a change of
// spelling made in both the helpers and the table would pass there and fail here.
TEST(ArgumentErrors, FontFamilyIdentitiesReadAsSpelled) {
    const identity::Operation* value = identity::find(
        u"`anonymous-namespace'::ExportFontKey_constructor", identity::Construction::Value);
    // Ends the test before the pointer is followed, as find gives null for an unknown name.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->file, u"source\\foundation\\interfaceapi\\gensrc\\APIExportFontTableProxy");
    EXPECT_NE(
        identity::find(u"Tavenor::Oskera::Proxy::DB::ExportFontKeyProxy::OriginalFontName::set"),
        nullptr);
    EXPECT_NE(identity::find(u"Tavenor::Oskera::Proxy::DB::ExportFontKeyProxy::ExportFontKeyProxy"),
              nullptr);
    const identity::Operation& converter = converterOf(u"ExportFontKeyProxy");
    // The converter's path begins with capitals, Source and Foundation, where the proxy's path
    // above is in lower case. Both are compared exactly, so they must not be brought to one style.
    EXPECT_EQ(converter.file,
              u"Source\\Foundation\\InterfaceAPI\\inc\\APIExportFontKeyProxyTypeConverter");
}

} // namespace
} // namespace proxies_test
