// The keys and infos of the font, linetype, lineweight and pattern families as value classes
// of the model.
#pragma once

#include "ValueModel.h"

#include <interfaceapi/InterfaceAPI.h>

namespace fuzz {

namespace DB = Tavenor::Oskera::Proxy::DB;

// A class with one string field.
template <class Proxy>
ValueClass<Proxy> oneStringClass(const char* proxyClass, const char* argumentName,
                                 host::String (*get)(const Proxy&),
                                 void (*set)(const Proxy&, const host::String&)) {
    // The proxy's class name, the single argument, the constructor, the empty starting string, the
    // reader and the writer, in that order. The last two capture get and set by value, because the
    // parameters are gone once this returns while the result lives on in a static. The writer
    // ignores its index, as 0 is the only field.
    return {
        proxyClass,
        {{true, argumentName}},
        [](const std::vector<Argument>& args) { return host::gcnew<Proxy>(hostString(args[0])); },
        {std::u16string()},
        [get](const Proxy& p) { return Value{read(get(p))}; },
        [set](const Proxy& p, std::size_t, const Argument& a) {
            set(p, hostString(a));
        }};
}

inline const ValueClass<DB::ExportFontKeyProxy>& fontKeyClass() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The lambdas capture nothing and so convert to the plain function pointers that
    // oneStringClass takes; they also choose between the getter and setter overloads that share
    // one name.
    static const auto cls = oneStringClass<DB::ExportFontKeyProxy>(
        "ExportFontKeyProxy", "originalFontName",
        [](const DB::ExportFontKeyProxy& p) { return p.OriginalFontName(); },
        [](const DB::ExportFontKeyProxy& p, const host::String& v) { p.OriginalFontName(v); });
    return cls;
}
inline const ValueClass<DB::ExportFontInfoProxy>& fontInfoClass() {
    static const auto cls = oneStringClass<DB::ExportFontInfoProxy>(
        "ExportFontInfoProxy", "destinationFontName",
        [](const DB::ExportFontInfoProxy& p) { return p.DestinationFontName(); },
        [](const DB::ExportFontInfoProxy& p, const host::String& v) { p.DestinationFontName(v); });
    return cls;
}
inline const ValueClass<DB::ExportLinetypeKeyProxy>& linetypeKeyClass() {
    // The argument name is given as text and the property through the lambdas; nothing ties them
    // together at compile time, so a renamed property needs both changed.
    static const auto cls = oneStringClass<DB::ExportLinetypeKeyProxy>(
        "ExportLinetypeKeyProxy", "originalLinetypeName",
        [](const DB::ExportLinetypeKeyProxy& p) { return p.OriginalLinetypeName(); },
        [](const DB::ExportLinetypeKeyProxy& p, const host::String& v) {
            p.OriginalLinetypeName(v);
        });
    return cls;
}
inline const ValueClass<DB::ExportLinetypeInfoProxy>& linetypeInfoClass() {
    static const auto cls = oneStringClass<DB::ExportLinetypeInfoProxy>(
        "ExportLinetypeInfoProxy", "destinationLinetypeName",
        [](const DB::ExportLinetypeInfoProxy& p) { return p.DestinationLinetypeName(); },
        [](const DB::ExportLinetypeInfoProxy& p, const host::String& v) {
            p.DestinationLinetypeName(v);
        });
    return cls;
}
inline const ValueClass<DB::ExportLineweightKeyProxy>& lineweightKeyClass() {
    using P = DB::ExportLineweightKeyProxy;
    // Written out in full because the field is a number, which oneStringClass cannot hold. It
    // starts at 0 and passes to the proxy without an enum cast.
    static const ValueClass<P> cls{
        "ExportLineweightKeyProxy",
        {{false, "originalLineweight"}},
        [](const std::vector<Argument>& args) { return host::gcnew<P>(args[0].number); },
        {std::int32_t{0}},
        [](const P& p) { return Value{p.OriginalLineweight()}; },
        [](const P& p, std::size_t, const Argument& a) {
            // With one field the index carries no information and is left unnamed.
            p.OriginalLineweight(a.number);
        }};
    return cls;
}
inline const ValueClass<DB::ExportLineweightInfoProxy>& lineweightInfoClass() {
    // The info holds a name although its key holds a number, so the string helper fits here but
    // not for the key.
    static const auto cls = oneStringClass<DB::ExportLineweightInfoProxy>(
        "ExportLineweightInfoProxy", "destinationLineweightName",
        [](const DB::ExportLineweightInfoProxy& p) { return p.DestinationLineweightName(); },
        [](const DB::ExportLineweightInfoProxy& p, const host::String& v) {
            p.DestinationLineweightName(v);
        });
    return cls;
}
inline const ValueClass<DB::ExportPatternKeyProxy>& patternKeyClass() {
    using P = DB::ExportPatternKeyProxy;
    // Two fields of different kinds: the type as a number at 0 and the name as a string at 1. The
    // constructor arguments, starting values, reader and writer must all keep this order.
    static const ValueClass<P> cls{
        "ExportPatternKeyProxy",
        {{false, "originalFillPatternType"}, {true, "originalFillPatternName"}},
        [](const std::vector<Argument>& args) {
            return host::gcnew<P>(static_cast<DB::FillPatternTargetProxy>(args[0].number),
                                  hostString(args[1]));
        },
        {std::int32_t{0}, std::u16string()},
        [](const P& p) {
            // Cast back to std::int32_t to match the alternative of the starting value; the
            // constructor and the writer cast the other way.
            return Value{static_cast<std::int32_t>(p.OriginalFillPatternType()),
                         read(p.OriginalFillPatternName())};
        },
        [](const P& p, std::size_t index, const Argument& a) {
            // Index 0 goes to the type through a.number and anything else to the name through
            // hostString, so a third field would need its own branch.
            if (index == 0) {
                p.OriginalFillPatternType(static_cast<DB::FillPatternTargetProxy>(a.number));
            } else {
                p.OriginalFillPatternName(hostString(a));
            }
        }};
    return cls;
}
inline const ValueClass<DB::ExportPatternInfoProxy>& patternInfoClass() {
    // The argument is destinationPatternName, without the Fill that the key's argument names
    // contain.
    static const auto cls = oneStringClass<DB::ExportPatternInfoProxy>(
        "ExportPatternInfoProxy", "destinationPatternName",
        [](const DB::ExportPatternInfoProxy& p) { return p.DestinationPatternName(); },
        [](const DB::ExportPatternInfoProxy& p, const host::String& v) {
            p.DestinationPatternName(v);
        });
    return cls;
}

} // namespace fuzz
