// On the success path an envelope allocates only what its conversions need: parameter
// records, function identities and the state guard are stack values.
#include <cstdint>

#include <gtest/gtest.h>

#include <interfaceapi/InterfaceAPI.h>

#include "support/AllocationCounter.h"

namespace {

using namespace Tavenor::Oskera::Proxy::DB;

TEST(EnvelopeAllocation, ScalarOperationsAllocateNothing) {
    ExportLineweightKeyProxy lineweight = host::gcnew<ExportLineweightKeyProxy>(std::int32_t{5});
    ExportPatternKeyProxy pattern = host::gcnew<ExportPatternKeyProxy>();

    const AllocationCounter allocations;
    lineweight.OriginalLineweight(-7);
    const std::int32_t value = lineweight.OriginalLineweight();
    pattern.OriginalFillPatternType(FillPatternTargetProxy::Model);
    const FillPatternTargetProxy target = pattern.OriginalFillPatternType();
    const bool valid = lineweight.IsValidObject();
    EXPECT_EQ(allocations.count(), 0);

    EXPECT_EQ(value, -7);
    EXPECT_EQ(target, FillPatternTargetProxy::Model);
    EXPECT_TRUE(valid);
    lineweight.Dispose();
    pattern.Dispose();
}

TEST(EnvelopeAllocation, StringOperationsAllocateOnlyTheirStrings) {
    ExportFontKeyProxy key = host::gcnew<ExportFontKeyProxy>(host::String(u"Arial"));
    const host::String name(u"Times New Roman");

    // The setter: the converted native string, which the native setter takes over (its
    // parameter is by value); the key's old name is released.
    const AllocationCounter setting;
    key.OriginalFontName(name);
    EXPECT_LE(setting.count(), 1);

    // The getter: the native string returned by value and the new host string.
    const AllocationCounter getting;
    const host::String read = key.OriginalFontName();
    EXPECT_LE(getting.count(), 2);
    EXPECT_EQ(read, name);
    key.Dispose();
}

// Tests and walks that callers make in loops: Count, ContainsKey and the iterator's steps
// create nothing, on the heap or as proxies.
TEST(EnvelopeAllocation, TableTestsAndIteratorStepsAllocateNothing) {
    const auto table = host::gcnew<ExportFontTableProxy>();
    const auto key = host::gcnew<ExportFontKeyProxy>(host::String(u"Arial"));
    const auto info = host::gcnew<ExportFontInfoProxy>(host::String(u"Helvetica"));
    table.Add(key, info);
    const auto iterator = table.GetFontTableIterator();
    const std::int64_t proxies = host::GC::ObjectsCreated();

    const AllocationCounter allocations;
    const std::int32_t count = table.Count();
    const bool contains = table.ContainsKey(key);
    const bool moved = iterator.MoveNext();
    const bool done = iterator.IsDone();
    iterator.Reset();
    const bool iterating = iterator.IsValidObject();
    EXPECT_EQ(allocations.count(), 0);
    EXPECT_EQ(host::GC::ObjectsCreated(), proxies);

    EXPECT_EQ(count, 1);
    EXPECT_TRUE(contains);
    EXPECT_TRUE(moved);
    EXPECT_FALSE(done);
    EXPECT_TRUE(iterating);
    iterator.Dispose();
    table.Dispose();
    key.Dispose();
    info.Dispose();
}

// Removing mappings and clearing: the proxies add nothing to what the native table does,
// which allocates nothing while no iterator has read its mappings.
TEST(EnvelopeAllocation, RemoveClearAndValidityAllocateNothing) {
    const auto table = host::gcnew<ExportFontTableProxy>();
    const auto first = host::gcnew<ExportFontKeyProxy>(host::String(u"Arial"));
    const auto second = host::gcnew<ExportFontKeyProxy>(host::String(u"Courier"));
    const auto info = host::gcnew<ExportFontInfoProxy>(host::String(u"Helvetica"));
    table.Add(first, info);
    table.Add(second, info);
    const std::int64_t proxies = host::GC::ObjectsCreated();

    const AllocationCounter allocations;
    const bool valid = table.IsValidObject() && info.IsValidObject();
    table.Remove(first);
    table.Remove(first); // absent now
    table.Clear();
    EXPECT_EQ(allocations.count(), 0);
    EXPECT_EQ(host::GC::ObjectsCreated(), proxies);

    EXPECT_TRUE(valid);
    EXPECT_EQ(table.Count(), 0);
    table.Dispose();
    first.Dispose();
    second.Dispose();
    info.Dispose();
}

} // namespace
