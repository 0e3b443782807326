// The C interface reports each refusal with exactly what the C++ proxy's exception carries:
// the same call made both ways, field by field.
#include <functional>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/c/InterfaceAPI.h>

namespace capi_test {
namespace {

using namespace Tavenor::Oskera::Proxy::DB;

// Runs each refused call twice, once on the C++ proxies and once through the C functions, and
// compares what the two report. fromCpp turns the exception from the C++ half into an Expected
// record; the C half gives a status and an iapi_error, whose fields are then read one by one
// against that record. The cases are closures that hold the proxies and handles by reference, so
// those are made before the table of cases and released after the loop. The application is created
// first and destroyed last.
struct Expected {
    iapi_status kind;
    host::String message, argument, parameterText, function, file;
    std::int32_t line = 0;
};

// Only the two exception types the cases are meant to raise are translated; another type leaves
// this function and fails the test through googletest. A call that returns normally gives nullopt,
// which the loop rejects, so a case that stops refusing cannot pass by comparing two empty
// results.
std::optional<Expected> fromCpp(const std::function<void()>& call) {
    try {
        call();
    } catch (const ArgumentNullExceptionProxy& e) {
        return Expected{IAPI_ARGUMENT_NULL,        e.Message(),
                        e.ArgumentName(),          e.ParameterText(),
                        e.FunctionId().Function(), e.FunctionId().File(),
                        e.FunctionId().Line()};
    } catch (const InvalidObjectExceptionProxy& e) {
        // argument and parameterText stay default-constructed, the same value text() gives for a
        // null pointer from the C side.
        return Expected{
            IAPI_INVALID_OBJECT,   e.Message(),          {}, {}, e.FunctionId().Function(),
            e.FunctionId().File(), e.FunctionId().Line()};
    }
    return std::nullopt;
}

// A null pointer becomes a default-constructed String, and length is read only when data is not
// null. The length counts UTF-16 units, not bytes.
host::String text(const char16_t* data, std::int32_t length) {
    return data == nullptr
               ? host::String()
               : host::String(std::u16string_view(data, static_cast<std::size_t>(length)));
}

// The two closures must provoke the same refusal: cpp by throwing, c by returning a status and
// writing its error through the pointer it is handed. name labels the trace of a failing case.
struct Case {
    const char* name;
    std::function<void()> cpp;
    std::function<iapi_status(iapi_error**)> c;
};

TEST(CErrorIdentity, EveryRefusalCarriesTheProxysIdentityArgumentAndParameterText) {
    // The proxies dropped below end in this application's hospice, emptied at the end.
    iapi_application* application = nullptr;
    ASSERT_EQ(iapi_application_create(64, &application, nullptr), IAPI_OK);
    const auto table = host::gcnew<ExportFontTableProxy>();
    const auto disposed = host::gcnew<ExportFontInfoProxy>(host::String(u"Helvetica"));
    // The C handle cDisposed gets the same treatment below, so on both sides the getter case meets
    // a proxy that exists but has been disposed.
    disposed.Dispose();
    const auto layerInfo = host::gcnew<ExportLayerInfoProxy>();
    iapi_ExportFontTableProxy cTable{};
    iapi_ExportFontInfoProxy cDisposed{};
    iapi_ExportLayerInfoProxy cLayerInfo{};
    ASSERT_EQ(iapi_ExportFontTableProxy_CreateDefault(&cTable, nullptr), IAPI_OK);
    const char16_t helvetica[] = u"Helvetica";
    ASSERT_EQ(iapi_ExportFontInfoProxy_Create(helvetica, 9, &cDisposed, nullptr), IAPI_OK);
    ASSERT_EQ(iapi_ExportFontInfoProxy_Dispose(cDisposed, nullptr), IAPI_OK);
    ASSERT_EQ(iapi_ExportLayerInfoProxy_CreateDefault(&cLayerInfo, nullptr), IAPI_OK);
    // Real out-parameters for the C calls: a missing one is itself refused as IAPI_ARGUMENT_NULL,
    // which would hide the refusal under test.
    bool flag = false;
    std::int32_t count = 0;
    iapi_string* string = nullptr;
    iapi_ExportFontKeyProxy key{};
    iapi_ExportLayerInfoProxy layerFound{};
    // A list of length 1 whose only element is null, as against the SetLayerModifiers case, where
    // the list itself is missing.
    const iapi_LayerModifierProxy nullModifier[1] = {{IAPI_NULL_HANDLE}};

    const Case cases[] = {
        {"ContainsKey(null)", [&] { table.ContainsKey(nullptr); },
         [&](iapi_error** e) {
             return iapi_ExportFontTableProxy_ContainsKey(cTable, {0}, &flag, e);
         }},
        {"Add(key, null)",
         [&] { table.Add(host::gcnew<ExportFontKeyProxy>(host::String(u"A")), nullptr); },
         [&](iapi_error** e) {
             const char16_t a[] = u"A";
             iapi_ExportFontKeyProxy_Create(a, 1, &key, nullptr);
             // The status is kept while the key is released, so the case leaves no handle of its
             // own behind.
             const iapi_status s = iapi_ExportFontTableProxy_Add(cTable, key, {0}, e);
             iapi_ExportFontKeyProxy_Release(key, nullptr);
             return s;
         }},
        {"Count on null", [&] { ExportFontTableProxy(nullptr).Count(); },
         [&](iapi_error** e) {
             return iapi_ExportFontTableProxy_get_Count({0}, &count, e);
         }},
        {"key made from null",
         [&] { (void)host::gcnew<ExportFontKeyProxy>(host::String(nullptr)); },
         [&](iapi_error** e) {
             return iapi_ExportFontKeyProxy_Create(nullptr, 0, &key, e);
         }},
        {"disposed getter", [&] { disposed.DestinationFontName(); },
         [&](iapi_error** e) {
             return iapi_ExportFontInfoProxy_get_DestinationFontName(cDisposed, &string, e);
         }},
        {"SetLayerModifiers(null)", [&] { layerInfo.SetLayerModifiers(nullptr); },
         [&](iapi_error** e) {
             return iapi_ExportLayerInfoProxy_SetLayerModifiers(cLayerInfo, nullptr, 0, e);
         }},
        {"SetCutLayerModifiers([null])",
         [&] {
             const auto list = host::gcnew<host::List<LayerModifierProxy>>(1);
             list.Add(LayerModifierProxy(nullptr));
             layerInfo.SetCutLayerModifiers(list);
         },
         [&](iapi_error** e) {
             return iapi_ExportLayerInfoProxy_SetCutLayerModifiers(cLayerInfo, nullModifier, 1, e);
         }},
        {"GetExportLayerInfo(null)",
         [&] { host::gcnew<ExportLayerTableProxy>().GetExportLayerInfo(nullptr); },
         [&](iapi_error** e) {
             iapi_ExportLayerTableProxy layerTable{};
             iapi_ExportLayerTableProxy_CreateDefault(&layerTable, nullptr);
             const iapi_status s =
                 iapi_ExportLayerTableProxy_GetExportLayerInfo(layerTable, {0}, &layerFound, e);
             iapi_ExportLayerTableProxy_Release(layerTable, nullptr);
             return s;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Expected> expected = fromCpp(c.cpp);
        // Fatal, because expected is dereferenced from the next check on.
        ASSERT_TRUE(expected.has_value());
        iapi_error* error = nullptr;
        ASSERT_EQ(c.c(&error), expected->kind);
        ASSERT_NE(error, nullptr);
        std::int32_t length = 0;
        // Each accessor below runs in a statement of its own, so length is written before text()
        // reads it. Nested inside the call to text(), the two arguments would have no fixed order.
        const char16_t* data = iapi_error_message(error, &length);
        EXPECT_EQ(text(data, length), expected->message);
        data = iapi_error_argument_name(error, &length);
        EXPECT_EQ(text(data, length), expected->argument);
        data = iapi_error_parameter_text(error, &length);
        EXPECT_EQ(text(data, length), expected->parameterText);
        EXPECT_TRUE(iapi_error_has_function_id(error));
        data = iapi_error_function(error, &length);
        EXPECT_EQ(text(data, length), expected->function);
        data = iapi_error_file(error, &length);
        EXPECT_EQ(text(data, length), expected->file);
        // With the file and function, an equal line shows that both calls report the same place,
        // not just the same words.
        EXPECT_EQ(iapi_error_line(error), expected->line);
        iapi_error_free(error);
    }
    iapi_ExportFontTableProxy_Release(cTable, nullptr);
    // Disposing the proxy left its handle live, so this Release is still due. The C++ object
    // disposed needs nothing more here.
    iapi_ExportFontInfoProxy_Release(cDisposed, nullptr);
    iapi_ExportLayerInfoProxy_Release(cLayerInfo, nullptr);
    table.Dispose();
    layerInfo.Dispose();
    ASSERT_EQ(iapi_application_destroy(application, nullptr), IAPI_OK);
}

} // namespace
} // namespace capi_test
