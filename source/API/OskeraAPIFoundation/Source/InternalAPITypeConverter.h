// The converter family: ManagedToNative / NativeToManaged for every (host, native) pair.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>

#include <interfaceapi/foundation/ArgumentNullExceptionProxy.h>
#include <interfaceapi/foundation/FunctionIdProxy.h>
#include <interfaceapi/foundation/ManagedProxyToNativeOption.h>
#include <interfaceapi/foundation/ManagedProxyToNativeParameter.h>
#include <interfaceapi/host/List.h>
#include <interfaceapi/host/PinFrame.h>
#include <interfaceapi/host/String.h>
#include <interfaceapi/utility/AString.h>
#include <interfaceapi/utility/Arr.h>
#include <interfaceapi/utility/ArrImpl.h>
#include <interfaceapi/utility/ArrOperations.h>
#include <interfaceapi/utility/Owner.h>

#include "API/OskeraAPIFoundation/Source/APIAStringProxyTypeConverter.h"
#include "API/OskeraAPIFoundation/Source/InternalAPIObjectConversion.h"
#include "API/OskeraAPIFoundation/Source/InternalAPIProxyTypeTags.h"

// Stateless overloads chosen at compile time by the pair's conversion kind
// (Tavenor::Oskera::Proxy::DB::detail::proxytype_tag_t). Strings forward to
// APIAStringProxyTypeConverter, proxies to their API<Proxy>TypeConverter; integers,
// booleans and enumerations pass unchanged (no range check, the record is not read).
struct InternalAPITypeConverter {
    InternalAPITypeConverter() = delete;

    // Host value into the native target; the record is read only for a refused null.
    template <class Managed, class Native>
    static void ManagedToNative(const Managed& managed, Native& native,
                                const ManagedProxyToNativeParameter* record) {
        managedToNative(Tavenor::Oskera::Proxy::DB::detail::proxytype_tag_t<Managed, Native>{},
                        managed, native, record);
    }

    // Native value into a new host value of type Managed:
    //   int32 / bool / enumeration by value; const AString& -> host::String;
    //   const T* -> new proxy over a copy (null -> null);
    //   Owner<T>& / OwnerReturn<T>& -> new proxy owning the object (empty -> null);
    //   const Arr<T>& / ArrReturn<T>& -> new host list of new proxies over copies.
    template <class Managed, class Native>
    static Managed NativeToManaged(Native&& native) {
        using Tag = Tavenor::Oskera::Proxy::DB::detail::proxytype_tag_t<Managed, Native>;
        if constexpr (std::is_same_v<
                          Tag,
                          Tavenor::Oskera::Proxy::DB::detail::_api_proxytype_tag_ownerreturn> ||
                      std::is_same_v<
                          Tag, Tavenor::Oskera::Proxy::DB::detail::_api_proxytype_tag_arrreturn>) {
            // A returned holder or array is taken over whether it comes as an lvalue or not.
            return nativeToManaged<Managed>(Tag{}, std::move(native));
        } else {
            return nativeToManaged<Managed>(Tag{}, std::forward<Native>(native));
        }
    }

private:
    template <class List>
    struct ListElement;
    template <class Proxy>
    struct ListElement<host::IList<Proxy>> {
        using type = Proxy;
    };

    template <class Proxy>
    using Converter = Tavenor::Oskera::Proxy::DB::detail::converter_for_t<Proxy>;

    template <class T>
    static void managedToNative(Tavenor::Oskera::Proxy::DB::detail::_api_proxytype_tag_implicit,
                                const T& managed, T& native,
                                const ManagedProxyToNativeParameter*) noexcept {
        native = managed;
    }
    template <class Managed, class Native>
    static void managedToNative(Tavenor::Oskera::Proxy::DB::detail::_api_proxytype_tag_enum,
                                const Managed& managed, Native& native,
                                const ManagedProxyToNativeParameter*) noexcept {
        native = static_cast<Native>(static_cast<std::underlying_type_t<Managed>>(managed));
    }
    static void managedToNative(Tavenor::Oskera::Proxy::DB::detail::_api_proxytype_tag_astring,
                                const host::String& managed, AString& native,
                                const ManagedProxyToNativeParameter* record) {
        APIAStringProxyTypeConverter::ManagedToNative(managed, native, record);
    }
    template <class Proxy, class Native>
    static void managedToNative(Tavenor::Oskera::Proxy::DB::detail::_api_proxytype_tag_refclass,
                                const Proxy& managed, Native*& native,
                                const ManagedProxyToNativeParameter* record) {
        Converter<Proxy>::ManagedToNative(managed, native, record);
    }

    // Room reserved before a list's first element: Count as the list reports it, but never
    // below zero nor above this, since a caller's list may report any count at all. Beyond it
    // the array grows as elements come.
    static constexpr std::int32_t kMostReservedAhead = 256;

    // A host list into the array the operation prepared empty. The enumerator decides which
    // elements are taken, not Count: room for Count elements (within kMostReservedAhead) is
    // reserved once, then each element is converted under the same record (a null element is
    // refused by its converter, naming the list's argument) and a copy of its native object
    // is appended, the element pinned meanwhile, so that a disposal on another thread waits
    // for the copy. The enumerator is disposed however the loop ends; when the walk failed,
    // its failure is the one that leaves, whatever Dispose raises (as for range-for). On
    // failure the copies appended so far stay in the array, which the operation destroys.
    template <class Proxy, class Native>
    static void managedToNative(Tavenor::Oskera::Proxy::DB::detail::_api_proxytype_tag_arr,
                                const host::IList<Proxy>& managed, Arr<Native>& native,
                                const ManagedProxyToNativeParameter* record) {
        static_assert(Tavenor::Oskera::Proxy::DB::detail::bitwise_relocatable_v<Native>,
                      "the array library moves elements as raw bytes: state why that holds for "
                      "this class (see LayerModifierElements.h)");
        using namespace host::literals;
        if (!managed) {
            if (record == nullptr || record->Option() == ManagedProxyToNativeOption::AcceptNull) {
                return;
            }
            raiseNullArgument(
                FunctionIdProxy(
                    u"Source\\API\\OskeraAPIFoundation\\Source\\InternalAPITypeConverter"_hs,
                    __LINE__, u"InternalAPITypeConverter::ManagedToNative"_hs),
                *record);
        }
        const std::int32_t reported = managed.Count();
        const std::int32_t ahead = reported < 0 ? 0 : std::min(reported, kMostReservedAhead);
        ArrImpl::reserve(native, RelocateOper<Native>::FN, ahead, sizeof(Native),
                         Arr<Native>::kExtension);
        host::IEnumerator<Proxy> elements = managed.GetEnumerator();
        try {
            while (elements.MoveNext()) {
                // Held until its copy is appended: the entry's native object is read by the
                // copy, whatever happens to the list meanwhile.
                const Proxy current = elements.Current();
                host::PinFrame pinned(current);
                Native* element = nullptr;
                Converter<Proxy>::ManagedToNative(current, element, record);
                validateManagedInstance(element);
                ArrImpl::insert(native, nullptr, CopyConstructOper<Native>::FN,
                                RelocateOper<Native>::FN, element, -1, 1, sizeof(Native),
                                Arr<Native>::kExtension);
            }
        } catch (...) {
            try {
                elements.Dispose();
            } catch (...) {
                // The walk's failure is the one reported.
            }
            throw;
        }
        elements.Dispose();
    }

    template <class Managed, class Native>
    static Managed nativeToManaged(Tavenor::Oskera::Proxy::DB::detail::_api_proxytype_tag_implicit,
                                   Native native) noexcept {
        static_assert(std::is_same_v<Managed, Native>);
        return native;
    }
    template <class Managed, class Native>
    static Managed nativeToManaged(Tavenor::Oskera::Proxy::DB::detail::_api_proxytype_tag_enum,
                                   Native native) noexcept {
        return static_cast<Managed>(static_cast<std::underlying_type_t<Native>>(native));
    }
    template <class Managed>
    static Managed nativeToManaged(Tavenor::Oskera::Proxy::DB::detail::_api_proxytype_tag_astring,
                                   const AString& native) {
        return APIAStringProxyTypeConverter::NativeToManaged(native);
    }
    template <class Proxy, class Native>
    static Proxy nativeToManaged(Tavenor::Oskera::Proxy::DB::detail::_api_proxytype_tag_refclass,
                                 Native* object) {
        return Converter<Proxy>::NativeToManaged(static_cast<const Native*>(object));
    }
    template <class Proxy, class Native>
    static Proxy nativeToManaged(Tavenor::Oskera::Proxy::DB::detail::_api_proxytype_tag_owner,
                                 Owner<Native>& holder) {
        return Tavenor::Oskera::Proxy::DB::detail::holderConversion<Proxy>(holder);
    }
    // The returned holder is emptied into a local one, which destroys the object if the
    // conversion fails.
    template <class Proxy, class Native>
    static Proxy nativeToManaged(Tavenor::Oskera::Proxy::DB::detail::_api_proxytype_tag_ownerreturn,
                                 OwnerReturn<Native>&& returned) {
        Owner<Native> holder(std::move(returned));
        return Tavenor::Oskera::Proxy::DB::detail::holderConversion<Proxy>(holder);
    }
    template <class Managed, class Native>
    static Managed nativeToManaged(Tavenor::Oskera::Proxy::DB::detail::_api_proxytype_tag_arr,
                                   const Arr<Native>& array) {
        return Tavenor::Oskera::Proxy::DB::detail::arrayToList<typename ListElement<Managed>::type>(
            array);
    }
    template <class Managed, class Native>
    static Managed nativeToManaged(Tavenor::Oskera::Proxy::DB::detail::_api_proxytype_tag_arrreturn,
                                   ArrReturn<Native>&& returned) {
        return Tavenor::Oskera::Proxy::DB::detail::arrayToList<typename ListElement<Managed>::type>(
            returned);
    }
};
