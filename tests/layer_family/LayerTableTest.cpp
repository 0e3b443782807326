// The layer table and its iterator through the proxies: mappings are copies with both
// modifier lists, arguments are refused by their declared names, a proxy made with owned
// false is empty, and walks keep their table proxy while they may still use it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <interfaceapi/foundation/ApplicationExceptionProxy.h>
#include <interfaceapi/foundation/InvalidObjectExceptionProxy.h>
#include <interfaceapi/foundation/MaintainState.h>
#include <interfaceapi/interface/testing/FaultInjection.h>

#include "LayerFixture.h"

namespace layer_test {
namespace {

using namespace Tavenor::Oskera::Proxy::DB;
using Pair = host::KeyValuePair<ExportLayerKeyProxy, ExportLayerInfoProxy>;

// Proxies a test makes are disposed when it ends; what it drops goes to the hospice.
class LayerTable : public LayerTest {
protected:
    // The kept proxies are disposed before the base class counts native objects; the other way
    // round, what m_made still holds would be counted as leaked. Some tests dispose a kept proxy
    // themselves, so this relies on a second Dispose doing nothing.
    void TearDown() override {
        for (const host::Object& made : m_made) {
            made.as<host::IDisposable>().Dispose();
        }
        // Drops the handles before the base class waits for the finalizers, so that the fixture no
        // longer keeps the proxies reachable.
        m_made.clear();
        LayerTest::TearDown();
    }

    // Registers a proxy for disposal and returns it, so that it can wrap a call in place. Null
    // passes through without being recorded, which lets a lookup with no result go through here
    // too. A proxy may be recorded twice, as in text(keep(...)), and is then disposed twice.
    template <class P>
    P keep(P proxy) {
        if (proxy) {
            m_made.push_back(proxy);
        }
        return proxy;
    }

    // The default arguments give the "Common/-1" part of expected texts such as "Walls/Common/-1".
    ExportLayerKeyProxy key(const char16_t* category, const char16_t* subCategory = u"Common",
                            SpecialTypeProxy special = SpecialTypeProxy::Default) {
        return keep(host::gcnew<ExportLayerKeyProxy>(host::String(category),
                                                     host::String(subCategory), special));
    }
    LayerModifierProxy modifier(ModifierTypeProxy type, const char16_t* separator) {
        return keep(host::gcnew<LayerModifierProxy>(type, host::String(separator)));
    }
    // An info with every datum set and one modifier in each list.
    ExportLayerInfoProxy info(const char16_t* layerName) {
        // The fixed data set here are what expectedInfo spells out, so the two have to be changed
        // together; only the layer name varies.
        const ExportLayerInfoProxy info = keep(host::gcnew<ExportLayerInfoProxy>());
        info.LayerName(host::String(layerName));
        info.CutLayerName(host::String(u"CUT"));
        info.ColorName(host::String(u"Red"));
        info.ColorNumber(1);
        info.CutColorNumber(-1);
        info.CategoryType(LayerCategoryTypeProxy::Annotation);
        info.AddLayerModifier(modifier(ModifierTypeProxy::Level, u"-"));
        info.AddCutLayerModifier(modifier(ModifierTypeProxy::PhaseCreated, u"_"));
        return info;
    }
    ExportLayerTableProxy table() { return keep(host::gcnew<ExportLayerTableProxy>()); }

    // Writes each modifier as its type number, its separator and a semicolon: Level with "-"
    // becomes "6-;". Reading an element yields a proxy, which is kept so that it is disposed with
    // the others.
    std::string modifiersText(const host::IList<LayerModifierProxy>& modifiers) {
        std::string text;
        for (std::int32_t i = 0; i < modifiers.Count(); ++i) {
            const LayerModifierProxy m = keep(modifiers[i]);
            text += std::to_string(static_cast<std::int32_t>(m.ModifierType())) +
                    m.Separator().ToUtf8() + ";";
        }
        return text;
    }
    // Everything an info holds, as text.
    std::string text(const ExportLayerInfoProxy& info) {
        // Registering the argument here lets a caller pass the result of a getter directly,
        // without disposing it.
        keep(info);
        return info.LayerName().ToUtf8() + "/" + info.CutLayerName().ToUtf8() + "/" +
               info.ColorName().ToUtf8() + "/" + std::to_string(info.ColorNumber()) + "/" +
               std::to_string(info.CutColorNumber()) + "/" +
               std::to_string(static_cast<std::int32_t>(info.CategoryType())) + "/" +
               modifiersText(info.GetLayerModifiers()) + "/" +
               modifiersText(info.GetCutLayerModifiers());
    }
    std::string text(const ExportLayerKeyProxy& key) {
        keep(key);
        return key.CategoryName().ToUtf8() + "/" + key.SubCategoryName().ToUtf8() + "/" +
               std::to_string(static_cast<std::int32_t>(key.SpecialType()));
    }
    // Both halves of the pair go through the overloads above and are thereby registered for
    // disposal.
    std::string text(const Pair& pair) { return text(pair.Key()) + "=" + text(pair.Value()); }

    // A table of three mappings, added out of key order.
    ExportLayerTableProxy threeMappings() {
        // Walls is added before Doors although Doors sorts first, so a table that kept insertion
        // order would not match m_threeInKeyOrder.
        const ExportLayerTableProxy t = table();
        t.Add(key(u"Walls"), info(u"A-WALL"));
        t.Add(key(u"Doors"), info(u"A-DOOR"));
        t.Add(key(u"Walls", u"Common", SpecialTypeProxy::InteriorWall), info(u"A-WALL-INTR"));
        return t;
    }
    // Doors precedes Walls by category. The two Walls keys share their subcategory and are ordered
    // by special type alone, Default (-1) before InteriorWall (1).
    const std::vector<std::string> m_threeInKeyOrder = {
        "Doors/Common/-1=" + expectedInfo("A-DOOR"),
        "Walls/Common/-1=" + expectedInfo("A-WALL"),
        "Walls/Common/1=" + expectedInfo("A-WALL-INTR"),
    };

    // For "A-DOOR" this gives "A-DOOR/CUT/Red/1/-1/1/6-;/7_;": the names, the color, its two
    // numbers, the category type and the two modifier lists, joined in the same order as in text.
    static std::string expectedInfo(const std::string& layerName) {
        return layerName + "/CUT/Red/1/-1/1/6-;/7_;";
    }

private:
    // Held as plain objects so that proxies of different classes share one list. An entry also
    // keeps its proxy reachable until TearDown, which is why the test about finalisation does not
    // keep the proxies it wants to drop.
    std::vector<host::Object> m_made;
};

TEST_F(LayerTable, ANewTableIsEmptyAndValid) {
    const ExportLayerTableProxy t = table();
    EXPECT_TRUE(t.IsValidObject());
    EXPECT_EQ(t.Count(), 0);
    const auto keys = t.GetKeys();
    const auto values = t.GetValues();
    // An empty table must still return lists and not null; the test stops here if it does not,
    // because the counts below are read through them.
    ASSERT_TRUE(keys);
    ASSERT_TRUE(values);
    EXPECT_EQ(keys.Count(), 0);
    EXPECT_EQ(values.Count(), 0);
    // A lookup without a match gives a null proxy and not an exception.
    EXPECT_FALSE(keep(t.GetExportLayerInfo(key(u"Walls"))));
}

TEST_F(LayerTable, AMappingIsFoundByAnEqualKeyWithBothModifierLists) {
    const ExportLayerTableProxy t = table();
    const ExportLayerKeyProxy added = key(u"Walls", u"Common", SpecialTypeProxy::ExteriorWall);
    const ExportLayerInfoProxy mapped = info(u"A-WALL-EXTR");
    t.Add(added, mapped);

    // A second key proxy with equal contents, so the lookup cannot succeed merely by comparing
    // handles.
    const ExportLayerKeyProxy equal = key(u"Walls", u"Common", SpecialTypeProxy::ExteriorWall);
    EXPECT_TRUE(t.ContainsKey(equal));
    EXPECT_FALSE(t.ContainsKey(key(u"Walls", u"Common", SpecialTypeProxy::InteriorWall)));
    const ExportLayerInfoProxy found = keep(t.GetExportLayerInfo(equal));
    ASSERT_TRUE(found);
    EXPECT_NE(found, mapped);
    EXPECT_EQ(text(found), expectedInfo("A-WALL-EXTR"));

    // Neither the proxies added nor a returned info reach into the table.
    added.SpecialType(SpecialTypeProxy::Default);
    mapped.LayerName(host::String(u"CHANGED"));
    mapped.ClearLayerModifiers();
    found.AddCutLayerModifier(modifier(ModifierTypeProxy::Workset, u"#"));
    // The key proxy that was added now has the special type Default and must no longer match,
    // while an equal key with the old value still does. A table that held on to the proxy's native
    // key would give the opposite answers.
    EXPECT_TRUE(t.ContainsKey(equal));
    EXPECT_FALSE(t.ContainsKey(added));
    EXPECT_EQ(text(keep(t.GetExportLayerInfo(equal))), expectedInfo("A-WALL-EXTR"));
    ASSERT_EQ(t.GetValues().Count(), 1);
    EXPECT_EQ(text(keep(t.GetValues()[0])), expectedInfo("A-WALL-EXTR"));

    t.Remove(equal);
    EXPECT_EQ(t.Count(), 0);
    // Reused only to put a mapping back, so that Clear has something to remove; its changed
    // contents do not matter here.
    t.Add(equal, mapped);
    t.Clear();
    EXPECT_EQ(t.Count(), 0);
}

// Null arguments name the declared argument, spelled as declared, and change nothing.
TEST_F(LayerTable, NullArgumentsAreRefusedByTheirNamesAndChangeNothing) {
    const ExportLayerTableProxy t = table();
    // One mapping is present from the start, so that an unwanted removal, addition or overwritten
    // key shows in the checks after each refusal.
    t.Add(key(u"Walls"), info(u"A-WALL"));
    const ExportLayerKeyProxy none = nullptr;
    struct Case {
        const char* operation;
        std::function<void()> call;
        const char16_t* argument;
        const char16_t* converter;
    };
    // ContainsKey expects "exportlayerKey" with a small l, unlike the other operations. When both
    // arguments of Add are null the key is the one named, so the key has to be checked before the
    // info. The last case passes a valid new key, which must not be left in the table when the
    // info is refused.
    const Case cases[] = {
        {"ContainsKey", [&] { static_cast<void>(t.ContainsKey(none)); }, u"exportlayerKey",
         u"APIExportLayerKeyProxyTypeConverter::ManagedToNative"},
        {"GetExportLayerInfo", [&] { static_cast<void>(t.GetExportLayerInfo(none)); },
         u"exportLayerKey", u"APIExportLayerKeyProxyTypeConverter::ManagedToNative"},
        {"Remove", [&] { t.Remove(none); }, u"exportLayerKey",
         u"APIExportLayerKeyProxyTypeConverter::ManagedToNative"},
        {"Add, both null", [&] { t.Add(none, nullptr); }, u"exportLayerKey",
         u"APIExportLayerKeyProxyTypeConverter::ManagedToNative"},
        {"Add, info null", [&] { t.Add(key(u"Doors"), nullptr); }, u"exportLayerInfo",
         u"APIExportLayerInfoProxyTypeConverter::ManagedToNative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        try {
            c.call();
            ADD_FAILURE() << "a null argument must be refused";
        } catch (const ArgumentNullExceptionProxy& e) {
            EXPECT_EQ(e.ArgumentName(), host::String(c.argument));
            EXPECT_EQ(e.FunctionId().Function(), host::String(c.converter));
        }
        // Stops the test on another count, because the next line reads element 0 and compares it
        // with the one expected key.
        ASSERT_EQ(t.Count(), 1);
        EXPECT_EQ(text(keep(t.GetKeys()[0])), "Walls/Common/-1");
    }
}

// A proxy made with owned false holds nothing: it is not valid, never touches the table it
// was given, and its operations are refused as every empty proxy's are. So are a disposed
// table's.
TEST_F(LayerTable, AnEmptyTableProxyIsRefusedWithoutReachingTheCoreLibrary) {
    // Lives on the stack, so a proxy must not take it over; the count at the end of the test shows
    // that none of the refused Add calls reached it.
    ExportLayerTable native;
    const ExportLayerTableProxy notOwning = host::gcnew<ExportLayerTableProxy>(&native, false);
    const ExportLayerTableProxy disposed = table();
    disposed.Dispose();
    // Both arguments are valid, so a refusal can only come from the table proxy. They are made
    // before the counter starts, which keeps their own native calls out of the count.
    const ExportLayerKeyProxy k = key(u"Walls");
    const ExportLayerInfoProxy i = info(u"A-WALL");
    // The same operations run on both kinds of empty proxy, so one that never held a table and one
    // that gave its table up must behave alike.
    for (const ExportLayerTableProxy& empty : {notOwning, disposed}) {
        EXPECT_FALSE(empty.IsValidObject());
        EXPECT_EQ(empty.getNativeObjectAsExportLayerTable(), nullptr);
        const std::function<void()> operations[] = {
            [&] { static_cast<void>(empty.Count()); },
            [&] { static_cast<void>(empty.ContainsKey(k)); },
            [&] { static_cast<void>(empty.GetExportLayerInfo(k)); },
            [&] { static_cast<void>(empty.GetKeys()); },
            [&] { static_cast<void>(empty.GetValues()); },
            [&] { empty.Add(k, i); },
            [&] { empty.Remove(k); },
            [&] { empty.Clear(); },
            [&] { static_cast<void>(keep(empty.GetLayerTableIterator())); },
            [&] { static_cast<void>(empty.GetEnumerator()); },
        };
        for (const auto& operation : operations) {
            // A new counter per operation, started before the call, lets the check for zero prove
            // that the refusal comes before the first native call.
            const interface_testing::CallCounter calls;
            try {
                operation();
                ADD_FAILURE() << "an empty table proxy must be refused";
            } catch (const InvalidObjectExceptionProxy& e) {
                EXPECT_EQ(e.Message(), host::String(u"The managed object is not valid."));
            }
            EXPECT_EQ(calls.calls(), 0);
        }
        empty.Dispose(); // a second Dispose does nothing
    }
    EXPECT_EQ(native.getCount(), 0);
}

TEST_F(LayerTable, KeysValuesAndWalksFollowKeyOrder) {
    const ExportLayerTableProxy t = threeMappings();
    const auto keys = t.GetKeys();
    const auto values = t.GetValues();
    ASSERT_EQ(keys.Count(), 3);
    ASSERT_EQ(values.Count(), 3);
    std::vector<std::string> listed;
    // Keys and values come from two separate calls and are joined by index, so the lines match
    // only if both lists follow the same order.
    for (std::int32_t i = 0; i < 3; ++i) {
        listed.push_back(text(keys[i]) + "=" + text(values[i]));
    }
    EXPECT_EQ(listed, m_threeInKeyOrder);

    const ExportLayerTableIteratorProxy it = keep(t.GetLayerTableIterator());
    std::vector<std::string> walked;
    while (it.MoveNext()) {
        walked.push_back(text(it.Current()));
    }
    EXPECT_EQ(walked, m_threeInKeyOrder);
    // A finished iterator must stay finished when asked again. After Reset it stands before the
    // first mapping, so MoveNext is needed once more before Current.
    EXPECT_FALSE(it.MoveNext());
    it.Reset();
    ASSERT_TRUE(it.MoveNext());
    EXPECT_EQ(text(it.Current()), m_threeInKeyOrder[0]);

    std::vector<std::string> ranged;
    // The table proxy used directly as a range must give the same mappings in the same order as
    // the explicit iterator.
    for (auto pair : t) {
        ranged.push_back(text(pair));
    }
    EXPECT_EQ(ranged, m_threeInKeyOrder);
}

// The public getters tie the iterator to its table proxy, so the collector cannot hand the
// table to the hospice under a walk; the internal getter does not.
TEST_F(LayerTable, APublicIteratorKeepsItsTableProxyReachable) {
    DiscardedObjectsHospice& hospice = application().getDiscardedObjectsHospice();
    // The later checks are relative to this number, so it does not matter what the queue already
    // holds.
    const std::int32_t queued = hospice.count();
    // Made without keep on purpose: a handle in m_made would keep the table proxy reachable
    // whatever the iterators do, and the check would prove nothing.
    ExportLayerTableProxy t = host::gcnew<ExportLayerTableProxy>();
    t.Add(key(u"Walls"), info(u"A-WALL"));
    ExportLayerTableIteratorProxy walking = t.GetLayerTableIterator();
    ExportLayerTableIteratorProxy enumerator =
        t.GetEnumerator().as<ExportLayerTableIteratorProxy>();
    enumerator.Dispose(); // the reference outlives the disposal
    // Held until the end of the test, to show that this iterator alone does not keep the table
    // proxy alive.
    const ExportLayerTableIteratorProxy internal = keep(t.GetExportLayerTableIteratorInternal());
    // From here on only walking and the already disposed enumerator can keep the table proxy
    // reachable.
    t = nullptr;
    host::GC::WaitForPendingFinalizers();
    EXPECT_EQ(hospice.count(), queued) << "the table proxy was finalised under its iterators";
    ASSERT_TRUE(walking.MoveNext());
    EXPECT_EQ(text(walking.Current()), "Walls/Common/-1=" + expectedInfo("A-WALL"));

    // Disposed before it is dropped, so that its native iterator is freed at once and does not
    // join the queue. The handle of the enumerator has to go too, since it holds the table proxy
    // even after its disposal. The single new entry is then the table itself.
    walking.Dispose();
    walking = nullptr;
    enumerator = nullptr;
    host::GC::WaitForPendingFinalizers();
    EXPECT_EQ(hospice.count(), queued + 1) << "only the internal getter's iterator is left";
    // Emptying the hospice is what destroys the native table; until then it is only queued and the
    // internal iterator could still walk it.
    hospice.emptyHospice();
    // The native iterator notices that its table is gone and says so through the envelope.
    EXPECT_THROW(static_cast<void>(internal.MoveNext()), ApplicationExceptionProxy);
}

// An iterator whose table proxy was disposed, or whose table changed, raises the native
// application error through the envelope at every step; it never reads a freed table.
TEST_F(LayerTable, AnIteratorOverAGoneOrChangedTableRaisesTheApplicationError) {
    // The change is a function of the table because each case runs on a fresh one, built after the
    // list of cases.
    struct Case {
        const char* name;
        std::function<void(const ExportLayerTableProxy&)> spoil;
    };
    const Case cases[] = {
        {"table disposed",
         [](const ExportLayerTableProxy& t) {
             t.Dispose();
         }},
        {"mapping added",
         [this](const ExportLayerTableProxy& t) {
             t.Add(key(u"Floors"), info(u"A-FLOR"));
         }},
        {"mapping removed",
         [this](const ExportLayerTableProxy& t) {
             t.Remove(key(u"Doors"));
         }},
        {"table cleared",
         [](const ExportLayerTableProxy& t) {
             t.Clear();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExportLayerTableProxy t = threeMappings();
        const ExportLayerTableIteratorProxy it = keep(t.GetLayerTableIterator());
        // One step comes first so that the iterator stands on a mapping; without the change to the
        // table, Current would have something to return.
        ASSERT_TRUE(it.MoveNext());
        c.spoil(t);
        // Reset is among the refused steps, so an iterator cannot be revived after a change; a
        // caller has to ask the table for a new one.
        const std::function<void()> steps[] = {
            [&] { static_cast<void>(it.MoveNext()); },
            [&] { static_cast<void>(it.IsDone()); },
            [&] { it.Reset(); },
            [&] { static_cast<void>(it.Current()); },
        };
        for (const auto& step : steps) {
            EXPECT_THROW(step(), ApplicationExceptionProxy);
        }
        EXPECT_TRUE(it.IsValidObject()) << "the iterator proxy still owns its native iterator";
    }
}

// The getters without a frame of their own pass a null handle on to the internal getter,
// whose instance check reports it.
TEST_F(LayerTable, ANullTableHandleReachesTheInstanceCheckOfTheInternalGetter) {
    const ExportLayerTableProxy none = nullptr;
    const std::function<void()> getters[] = {
        [&] { static_cast<void>(none.GetLayerTableIterator()); },
        [&] { static_cast<void>(none.GetEnumerator()); },
        [&] { static_cast<void>(none.GetBasicIEnumerator()); },
        [&] { static_cast<void>(none.GetExportLayerTableIteratorInternal()); },
    };
    for (const auto& getter : getters) {
        try {
            getter();
            ADD_FAILURE() << "a null table handle must be refused";
        } catch (const ArgumentNullExceptionProxy& e) {
            // The null handle itself counts as the missing argument, so the name reported is that
            // of the class and not of a parameter.
            EXPECT_EQ(e.ArgumentName(), host::String(u"ExportLayerTableProxy"));
            EXPECT_EQ(e.FunctionId().Function(),
                      host::String(u"Tavenor::Oskera::Proxy::DB::ExportLayerTableProxy::"
                                   u"GetExportLayerTableIteratorInternal"));
        }
    }
}

TEST_F(LayerTable, CurrentHoldsOneGuardAcrossBothReads) {
    const ExportLayerTableProxy t = threeMappings();
    const ExportLayerTableIteratorProxy it = keep(t.GetLayerTableIterator());
    ASSERT_TRUE(it.MoveNext());
    // Guards that are already open on this thread form the baseline, so the test does not depend
    // on starting from zero.
    const int before = OSKERA_MAINTAIN_STATE::openOnThisThread();
    std::vector<int> open;
    const auto record = [&] {
        open.push_back(OSKERA_MAINTAIN_STATE::openOnThisThread());
    };
    {
        // getKey is the first native call of Current; its hook arms the next one, getValue.
        const interface_testing::ScopedFailure onKey(1, [&] {
            record();
            // Arming again inside the hook lets one test observe two consecutive native calls.
            // This second hook is not renewed, so the getter calls that text makes afterwards are
            // not recorded.
            interface_testing::armHook(1, record);
        });
        // Going through text registers the key and the info of the pair for disposal, which a bare
        // call of Current would leave to the finalizers.
        static_cast<void>(text(it.Current()));
    }
    // With before = 0, Current opens one guard and GetKey a second, so 2 is recorded; GetKey
    // closes its own, GetValue opens another, and 2 is recorded again. Without the guard of
    // Current both entries would be 1, and if the guard of GetKey stayed open the second would be
    // 3.
    EXPECT_EQ(open, (std::vector<int>{before + 2, before + 2}))
        << "Current's own guard, then the guard of GetKey or GetValue";
}

} // namespace
} // namespace layer_test
