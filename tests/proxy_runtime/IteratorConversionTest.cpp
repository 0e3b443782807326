// The iterator conversion: a native iterator becomes a new iterator proxy that owns a copy,
// at the copy's position; the iterator converted stays the caller's, and null gives null.
#include <gtest/gtest.h>

#include <interfaceapi/interface/diagnostics/InstanceCounters.h>
#include <interfaceapi/interface/testing/DocumentTables.h>

#include "foundation/interfaceapi/inc/APIExportFontTableIteratorProxyTypeConverter.h"
#include "foundation/interfaceapi/inc/APIExportLinetypeTableIteratorProxyTypeConverter.h"
#include "foundation/interfaceapi/inc/APIExportLineweightTableIteratorProxyTypeConverter.h"
#include "foundation/interfaceapi/inc/APIExportPatternTableIteratorProxyTypeConverter.h"
#include "support/TableFamilies.h"

namespace {

using namespace table_families;
namespace detail = Tavenor::Oskera::Proxy::DB::detail;

template <class F>
class IteratorConversion : public ::testing::Test {};
TYPED_TEST_SUITE(IteratorConversion, TableFamilies, TableFamilyName);

TYPED_TEST(IteratorConversion, MakesAProxyOverACopyAndLeavesTheOriginal) {
    using F = TypeParam;
    using Converter = detail::converter_for_t<typename F::Iterator>;
    using NativeIterator = typename F::NativeIterator;
    EXPECT_FALSE(Converter::NativeToManaged(nullptr));

    interface_testing::DocumentTable<typename F::NativeTable> document;
    const auto table = host::gcnew<typename F::Table>(document.get());
    for (const int rank : {0, 1}) {
        const auto key = F::key(rank);
        const auto info = F::info(u"Mapped");
        table.Add(key, info);
        key.Dispose();
        info.Dispose();
    }
    NativeIterator original = F::walk(*document.get());
    ASSERT_TRUE(original.moveNext());
    const std::int64_t iterators = interface_diagnostics::liveInstances<NativeIterator>();

    const typename F::Iterator proxy = Converter::NativeToManaged(&original);
    ASSERT_TRUE(proxy);
    EXPECT_EQ(interface_diagnostics::liveInstances<NativeIterator>(), iterators + 1);
    EXPECT_NE(F::nativeOf(proxy), &original);
    // The copy stands where the original stood, and walks on its own.
    ASSERT_TRUE(proxy.MoveNext());
    EXPECT_FALSE(proxy.MoveNext());
    ASSERT_TRUE(original.moveNext());
    proxy.Dispose();
    EXPECT_EQ(interface_diagnostics::liveInstances<NativeIterator>(), iterators);
    table.Dispose();
}

} // namespace
