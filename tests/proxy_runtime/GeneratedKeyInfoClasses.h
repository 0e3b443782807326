// The eight generated key and info proxies as a type list, for suites that hold for all of them.
#pragma once

#include <gtest/gtest.h>

#include <interfaceapi/InterfaceAPI.h>
#include <interfaceapi/interface/Interface.h>
#include <interfaceapi/interface/diagnostics/InstanceCounters.h>

namespace proxy_runtime_test {

namespace DB = Tavenor::Oskera::Proxy::DB;

// A proxy handle class with its native class and its native-pointer accessor.
template <class Handle_, class Native_, Native_* (Handle_::*Accessor)() const>
struct ProxyClass {
    using Handle = Handle_;
    using Native = Native_;
    static Native* native(const Handle& proxy) { return (proxy.*Accessor)(); }
};

using KeyInfoClasses = ::testing::Types<
    ProxyClass<DB::ExportFontKeyProxy, ExportFontKey,
               &DB::ExportFontKeyProxy::getNativeObjectAsExportFontKey>,
    ProxyClass<DB::ExportFontInfoProxy, ExportFontInfo,
               &DB::ExportFontInfoProxy::getNativeObjectAsExportFontInfo>,
    ProxyClass<DB::ExportLinetypeKeyProxy, ExportLinetypeKey,
               &DB::ExportLinetypeKeyProxy::getNativeObjectAsExportLinetypeKey>,
    ProxyClass<DB::ExportLinetypeInfoProxy, ExportLinetypeInfo,
               &DB::ExportLinetypeInfoProxy::getNativeObjectAsExportLinetypeInfo>,
    ProxyClass<DB::ExportLineweightKeyProxy, ExportLineweightKey,
               &DB::ExportLineweightKeyProxy::getNativeObjectAsExportLineweightKey>,
    ProxyClass<DB::ExportLineweightInfoProxy, ExportLineweightInfo,
               &DB::ExportLineweightInfoProxy::getNativeObjectAsExportLineweightInfo>,
    ProxyClass<DB::ExportPatternKeyProxy, ExportPatternKey,
               &DB::ExportPatternKeyProxy::getNativeObjectAsExportPatternKey>,
    ProxyClass<DB::ExportPatternInfoProxy, ExportPatternInfo,
               &DB::ExportPatternInfoProxy::getNativeObjectAsExportPatternInfo>>;

// Names the typed cases after the native class.
struct ProxyClassName {
    template <class Class>
    static std::string GetName(int) {
        return interface_diagnostics::nativeClassName(
            interface_diagnostics::NativeClassOf<typename Class::Native>::value);
    }
};

} // namespace proxy_runtime_test
