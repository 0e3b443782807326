// A table's returned key and info arrays become lists of new owning proxies, in all four families.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/host/GC.h>
#include <interfaceapi/host/List.h>
#include <interfaceapi/interface/Interface.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>
#include <interfaceapi/utility/Allocators.h>

#include "API/OskeraAPIFoundation/Source/InternalAPITypeConverter.h"
#include "foundation/interfaceapi/inc/APIExportFontInfoProxyTypeConverter.h"
#include "foundation/interfaceapi/inc/APIExportFontKeyProxyTypeConverter.h"
#include "foundation/interfaceapi/inc/APIExportLinetypeInfoProxyTypeConverter.h"
#include "foundation/interfaceapi/inc/APIExportLinetypeKeyProxyTypeConverter.h"
#include "foundation/interfaceapi/inc/APIExportLineweightInfoProxyTypeConverter.h"
#include "foundation/interfaceapi/inc/APIExportLineweightKeyProxyTypeConverter.h"
#include "foundation/interfaceapi/inc/APIExportPatternInfoProxyTypeConverter.h"
#include "foundation/interfaceapi/inc/APIExportPatternKeyProxyTypeConverter.h"

namespace {

namespace DB = Tavenor::Oskera::Proxy::DB;
using interface_diagnostics::liveInstances;

// Appends one digit, so name(3) is "name3". This holds for 0 to 9; the tests go no higher than 4.
AString name(std::int32_t i) {
    return AString(std::u16string(u"name") + char16_t(u'0' + i));
}

// Each family offers the same members, so one test body serves them all. Different indexes must
// give different keys, or the table would hold fewer entries than the test expects.
struct FontFamily {
    using Table = ExportFontTable;
    using KeyProxy = DB::ExportFontKeyProxy;
    using InfoProxy = DB::ExportFontInfoProxy;
    static ExportFontKey key(std::int32_t i) { return ExportFontKey(name(i)); }
    static ExportFontInfo info(std::int32_t i) { return ExportFontInfo(name(i)); }
};
struct LinetypeFamily {
    using Table = ExportLinetypeTable;
    using KeyProxy = DB::ExportLinetypeKeyProxy;
    using InfoProxy = DB::ExportLinetypeInfoProxy;
    static ExportLinetypeKey key(std::int32_t i) { return ExportLinetypeKey(name(i)); }
    static ExportLinetypeInfo info(std::int32_t i) { return ExportLinetypeInfo(name(i)); }
};
struct LineweightFamily {
    using Table = ExportLineweightTable;
    using KeyProxy = DB::ExportLineweightKeyProxy;
    using InfoProxy = DB::ExportLineweightInfoProxy;
    // The key is made from the number itself, so the index alone keeps these keys apart.
    static ExportLineweightKey key(std::int32_t i) { return ExportLineweightKey(i); }
    static ExportLineweightInfo info(std::int32_t i) { return ExportLineweightInfo(name(i)); }
};
struct PatternFamily {
    using Table = ExportPatternTable;
    using KeyProxy = DB::ExportPatternKeyProxy;
    using InfoProxy = DB::ExportPatternInfoProxy;
    static ExportPatternKey key(std::int32_t i) {
        // The target stays fixed and the name varies, which is enough to make the keys distinct.
        return ExportPatternKey(FillPatternTarget::Model, name(i));
    }
    static ExportPatternInfo info(std::int32_t i) { return ExportPatternInfo(name(i)); }
};

template <class Family>
class TableListConversion : public ::testing::Test {};
using Families = ::testing::Types<FontFamily, LinetypeFamily, LineweightFamily, PatternFamily>;
TYPED_TEST_SUITE(TableListConversion, Families);

// Converts a returned array and checks what the proxies-owning-copies rule implies: the
// list has exactly the capacity it needs, every entry is a live proxy over a copy of its
// own, and the returned array with its elements is gone once the conversion returns.
template <class Proxy, class Native, class Returned>
void expectListOfCopies(Returned returned, std::int32_t count, std::int64_t keptByTable) {
    // The number of array blocks expected after the conversion: those live now, less the one held
    // by the returned array. An empty result may have no storage, and then nothing is subtracted.
    // This must be read before the move below, which gives the array away.
    const std::int64_t blocks =
        Allor::AlloType<Allor::kArrayPool>::liveBlocks() - (returned.storage() != nullptr ? 1 : 0);
    // Moved because the conversion consumes the returned array, so its storage can be gone by the
    // time the list is checked.
    const host::IList<Proxy> list =
        InternalAPITypeConverter::NativeToManaged<host::IList<Proxy>>(std::move(returned));
    // Fatal, because the loops below index the list up to count.
    ASSERT_EQ(list.Count(), count);
    // Capacity is read from the concrete list class, which is why the interface is cast first.
    EXPECT_EQ(list.template try_as<host::List<Proxy>>().Capacity(), count);
    EXPECT_EQ(Allor::AlloType<Allor::kArrayPool>::liveBlocks(), blocks)
        << "returned array destroyed";
    // With keptByTable at 5 and count at 5 this expects 10. Elements of the returned array that
    // were still alive would raise the figure.
    EXPECT_EQ(liveInstances<Native>(), keptByTable + count) << "one copy per entry, no more";
    for (std::int32_t i = 0; i < count; ++i) {
        EXPECT_TRUE(list[i].IsValidObject());
    }
    // A separate loop, so every proxy is checked while all of them are still undisposed.
    for (std::int32_t i = 0; i < count; ++i) {
        // Explicit disposal brings the count down at once; leaving it to finalisation would make
        // the next check depend on timing.
        list[i].Dispose();
    }
    EXPECT_EQ(liveInstances<Native>(), keptByTable);
}

TYPED_TEST(TableListConversion, KeysAndValuesBecomeListsOfOwningProxies) {
    using Family = TypeParam;
    using Key = decltype(Family::key(0));
    using Info = decltype(Family::info(0));
    // Covers an array without elements, a single entry and several entries.
    for (const std::int32_t count : {0, 1, 5}) {
        SCOPED_TRACE(count);
        // A fresh table for each count, so entries from an earlier round do not add up.
        typename Family::Table table;
        for (std::int32_t i = 0; i < count; ++i) {
            table.add(Family::key(i), Family::info(i));
        }
        // Counted before getKeys and getValues run, so the figures cover what the table keeps and
        // not the elements of the returned arrays.
        const std::int64_t keys = liveInstances<Key>();
        const std::int64_t infos = liveInstances<Info>();
        expectListOfCopies<typename Family::KeyProxy, Key>(table.getKeys(), count, keys);
        expectListOfCopies<typename Family::InfoProxy, Info>(table.getValues(), count, infos);
    }
    // Lets the finaliser thread finish before the next family takes its counts.
    host::GC::WaitForPendingFinalizers();
}

} // namespace
