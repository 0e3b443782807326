// What a C++ caller expects of the proxies, written as a caller writes it: tables and lists as
// standard input ranges, pairs as structured bindings, and every error as a std::exception.
#include <algorithm>
#include <exception>
#include <iterator>
#include <ranges>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/db/OskeraApplication.h>

namespace {

using namespace Tavenor::Oskera::Proxy::DB;

// A fold over &&, so a single type that is not an input range makes the whole assertion fail.
template <class... Ranges>
constexpr bool kInputRanges = (std::ranges::input_range<Ranges> && ...);

// The last entry checks that a table can also be walked through a const handle.
static_assert(
    kInputRanges<ExportFontTableProxy, ExportLinetypeTableProxy, ExportLineweightTableProxy,
                 ExportPatternTableProxy, ExportLayerTableProxy, const ExportFontTableProxy>);
static_assert(kInputRanges<host::IList<ExportFontKeyProxy>, host::List<LayerModifierProxy>,
                           host::IEnumerable<ExportFontInfoProxy>>);
static_assert(std::ranges::sized_range<host::IList<ExportFontKeyProxy>>);

using FontPair = host::KeyValuePair<ExportFontKeyProxy, ExportFontInfoProxy>;
using FontWalk = std::ranges::iterator_t<ExportFontTableProxy>;
static_assert(std::input_iterator<FontWalk>);
static_assert(std::same_as<std::iter_value_t<FontWalk>, FontPair>);
// Dereferencing yields a pair by value, not a reference into the table, so a loop over a table can
// use auto or const auto& but not auto&.
static_assert(std::same_as<std::iter_reference_t<FontWalk>, FontPair>);
static_assert(std::signed_integral<std::iter_difference_t<FontWalk>>);
static_assert(std::sentinel_for<std::ranges::sentinel_t<ExportFontTableProxy>, FontWalk>);
static_assert(std::tuple_size_v<FontPair> == 2);
// The element type is const although FontPair is not; structured bindings take their constness
// from here.
static_assert(std::same_as<std::tuple_element_t<1, FontPair>, const ExportFontInfoProxy>);

std::string text(const host::String& value) {
    return value.ToUtf8();
}

// The fonts go in as Times, Arial, Courier, while the tests expect Arial, Courier, Times: a walk
// goes by key and not by insertion.
class CallerIdioms : public ::testing::Test {
protected:
    CallerIdioms() {
        // std::pair deduces pointers from the literals, so the three pairs have one type in spite
        // of their different lengths, as a braced list in a range for requires.
        for (const auto& [original, destination] :
             {std::pair{u"Times", u"Tms Rmn"}, std::pair{u"Arial", u"Helvetica"},
              std::pair{u"Courier", u"Courier New"}}) {
            m_table.Add(host::gcnew<ExportFontKeyProxy>(host::String(original)),
                        host::gcnew<ExportFontInfoProxy>(host::String(destination)));
        }
    }
    ~CallerIdioms() override { m_table.Dispose(); }

    // Declared before the table, so the application is there when the table is made and still
    // there when the destructor disposes it.
    OskeraApplication m_application;
    ExportFontTableProxy m_table = host::gcnew<ExportFontTableProxy>();
};

TEST_F(CallerIdioms, RangeAlgorithmsAndStructuredBindingsOverATable) {
    const auto found = std::ranges::find_if(
        m_table, [](const FontPair& pair) { return pair.Key().OriginalFontName() == u"Courier"; });
    // Checked before found is dereferenced below, since the end position has no pair.
    ASSERT_FALSE(found == std::ranges::end(m_table));
    EXPECT_EQ(text((*found).Value().DestinationFontName()), "Courier New");
    EXPECT_TRUE(std::ranges::find_if(m_table, [](const FontPair&) { return false; }) ==
                std::default_sentinel);

    std::vector<std::string> walked;
    for (auto [key, info] : m_table) {
        walked.push_back(text(key.OriginalFontName()) + " -> " + text(info.DestinationFontName()));
    }
    // Binds to the temporary pair, whose life is extended to the end of the round. This second
    // walk starts again from the first pair.
    for (const auto& [key, info] : m_table) {
        walked.push_back(text(key.OriginalFontName()));
    }
    // A named copy gives auto& below something to bind to.
    FontPair first = *std::ranges::begin(m_table);
    auto& [firstKey, firstInfo] = first; // parts of a pair bind const, also through auto&
    static_assert(std::is_const_v<std::remove_reference_t<decltype(firstKey)>>);
    EXPECT_EQ(firstInfo, first.Value());
    EXPECT_EQ(walked, (std::vector<std::string>{"Arial -> Helvetica", "Courier -> Courier New",
                                                "Times -> Tms Rmn", "Arial", "Courier", "Times"}));
    // Helvetica has 9 characters and Courier New 11, but Tms Rmn has exactly 7 and does not count.
    EXPECT_EQ(std::ranges::count_if(
                  m_table,
                  [](const auto& pair) { return pair.Value().DestinationFontName().Length() > 7; }),
              2);
}

#if !defined(__clang__) || __clang_major__ >= 15 // Clang 14 cannot compile libstdc++ 12's views
TEST_F(CallerIdioms, ViewsOverATableAndItsKeys) {
    std::vector<std::string> names;
    for (const host::String& name : m_table | std::views::transform([](const FontPair& pair) {
                                        return pair.Key().OriginalFontName();
                                    }) | std::views::take(2)) {
        names.push_back(text(name));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Arial", "Courier"}));

    const host::IList<ExportFontKeyProxy> keys = m_table.GetKeys();
    // Only Courier, with 7 characters, passes; Arial and Times have 5. The view is not const
    // because a filter_view can only be walked when it is non-const.
    auto longNames = keys | std::views::filter([](const ExportFontKeyProxy& key) {
                         return key.OriginalFontName().Length() > 5;
                     });
    EXPECT_EQ(std::ranges::distance(longNames), 1);
}
#endif

TEST_F(CallerIdioms, HostListsHaveBeginEndAndSize) {
    // Values come in the order of their keys, hence Helvetica, Courier New, Tms Rmn, which is not
    // the alphabetical order of the values.
    const host::IList<ExportFontInfoProxy> infos = m_table.GetValues();
    EXPECT_EQ(infos.size(), 3U);
    EXPECT_EQ(std::ranges::size(infos), 3U);
    std::vector<std::string> destinations;
    for (auto it = infos.begin(); it != infos.end(); ++it) {
        destinations.push_back(text((*it).DestinationFontName()));
    }
    EXPECT_EQ(destinations, (std::vector<std::string>{"Helvetica", "Courier New", "Tms Rmn"}));

    // The 1 is room for one element, not a count: the list must start empty.
    const auto modifiers = host::gcnew<host::List<LayerModifierProxy>>(1);
    EXPECT_EQ(modifiers.size(), 0U);
    EXPECT_TRUE(modifiers.begin() == modifiers.end());
}

// Each error a caller can meet, caught as a std::exception: what() is the message in UTF-8 and
// the object is still the library's own, with everything it carries.
TEST_F(CallerIdioms, EveryErrorIsAStdException) {
    try {
        m_table.Add(nullptr, host::gcnew<ExportFontInfoProxy>(host::String(u"Helvetica")));
        // Reached only when nothing was thrown; without it a missing error would pass unnoticed.
        ADD_FAILURE() << "a null key was accepted";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Value cannot be null. Parameter name: exportFontKey");
        // Works only because the error is caught by reference; a copy would have been sliced to
        // std::exception.
        const auto* refused = dynamic_cast<const ArgumentNullExceptionProxy*>(&error);
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused->ArgumentName(), u"exportFontKey");
        EXPECT_EQ(text(refused->Message()), error.what());
        EXPECT_NE(text(refused->ParameterText()).find("ExportFontTableProxy::Add"),
                  std::string::npos);
    }

    try {
        const OskeraApplication second;
        ADD_FAILURE() << "a second application was made";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "An OskeraApplication exists already.");
    }
    // The refused second application must not have replaced or cleared the registered one.
    EXPECT_EQ(OskeraApplication::getApplication_(), &m_application);

    const ExportFontTableProxy none = nullptr;
    try {
        none.Dispose();
        ADD_FAILURE() << "a null handle was disposed";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Object reference not set to an instance of an object.");
    }
}

} // namespace
