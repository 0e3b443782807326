// Sweep cases of the keys and infos of the four simple families.
#include <cstdint>

#include <interfaceapi/InterfaceAPI.h>

#include "ValueClassCases.h"

namespace reliability {

using namespace Tavenor::Oskera::Proxy::DB;

namespace {

// Gives plain decimal text, so that integers and cast enum values can be joined to the strings
// that text() returns in the state readers below; 7 becomes "7".
std::string number(std::int32_t value) {
    return std::to_string(value);
}

// Each constant of this kind ties the two class names to a function that makes a fresh proxy with
// known values and one that turns a proxy's state into text. Initialising the constant creates no
// host object, because the string and the proxy are both made inside the lambda when it is called.
// The state text has to cover the property that the cases below write, or a write would not show:
// here it goes from "Arial" to "Changed".
const ValueClass<ExportFontKeyProxy> kFontKey{
    u"ExportFontKeyProxy", u"ExportFontKey",
    [] { return host::gcnew<ExportFontKeyProxy>(host::String(u"Arial")); },
    [](const ExportFontKeyProxy& p) {
        return text(p.OriginalFontName());
    }};
const ValueClass<ExportFontInfoProxy> kFontInfo{
    u"ExportFontInfoProxy", u"ExportFontInfo",
    [] { return host::gcnew<ExportFontInfoProxy>(host::String(u"Helvetica")); },
    [](const ExportFontInfoProxy& p) {
        return text(p.DestinationFontName());
    }};
const ValueClass<ExportLinetypeKeyProxy> kLinetypeKey{
    u"ExportLinetypeKeyProxy", u"ExportLinetypeKey",
    [] { return host::gcnew<ExportLinetypeKeyProxy>(host::String(u"Dashed")); },
    [](const ExportLinetypeKeyProxy& p) {
        return text(p.OriginalLinetypeName());
    }};
const ValueClass<ExportLinetypeInfoProxy> kLinetypeInfo{
    u"ExportLinetypeInfoProxy", u"ExportLinetypeInfo",
    [] { return host::gcnew<ExportLinetypeInfoProxy>(host::String(u"DASHED")); },
    [](const ExportLinetypeInfoProxy& p) {
        return text(p.DestinationLinetypeName());
    }};
// Built from an integer where the font and linetype keys take a string, so the state goes through
// number() and not text(): "7" as made, "13" once the setter case has written its value.
const ValueClass<ExportLineweightKeyProxy> kLineweightKey{
    u"ExportLineweightKeyProxy", u"ExportLineweightKey",
    [] { return host::gcnew<ExportLineweightKeyProxy>(std::int32_t{7}); },
    [](const ExportLineweightKeyProxy& p) {
        return number(p.OriginalLineweight());
    }};
const ValueClass<ExportLineweightInfoProxy> kLineweightInfo{
    u"ExportLineweightInfoProxy", u"ExportLineweightInfo",
    [] { return host::gcnew<ExportLineweightInfoProxy>(host::String(u"0.35")); },
    [](const ExportLineweightInfoProxy& p) {
        return text(p.DestinationLineweightName());
    }};
// This key carries two properties, and each of them gets its own get and set cases below.
const ValueClass<ExportPatternKeyProxy> kPatternKey{
    u"ExportPatternKeyProxy", u"ExportPatternKey",
    [] {
        return host::gcnew<ExportPatternKeyProxy>(FillPatternTargetProxy::Model,
                                                  host::String(u"Crosshatch"));
    },
    [](const ExportPatternKeyProxy& p) {
        // Both parts go into the text, so a change to either one shows. The enum is cast because
        // number() takes an std::int32_t.
        return number(static_cast<std::int32_t>(p.OriginalFillPatternType())) + " " +
               text(p.OriginalFillPatternName());
    }};
const ValueClass<ExportPatternInfoProxy> kPatternInfo{
    u"ExportPatternInfoProxy", u"ExportPatternInfo",
    [] { return host::gcnew<ExportPatternInfoProxy>(host::String(u"ANSI31")); },
    [](const ExportPatternInfoProxy& p) {
        return text(p.DestinationPatternName());
    }};

// The new value for the string properties. It has to differ from the strings the make functions
// use, otherwise the state before and after a write would be the same text.
host::String changed() {
    return host::String(u"Changed");
}

} // namespace

// Appends to `cases` and leaves what is already there alone. Each class gets its construction
// cases first and then its property cases, both built from the same constant, so construction and
// property access start from the same values. A new property needs a call here and a place in that
// constant's state reader.
void addKeyInfoCases(SweepCases& cases) {
    addConstructionCases(cases, kFontKey);
    // Getter and setter share one name and differ only in their arguments, so a lambda picks each
    // overload. The setter can be called through a const proxy: constness of the proxy does not
    // protect the object behind it.
    addPropertyCases<ExportFontKeyProxy, host::String>(
        cases, kFontKey, u"OriginalFontName",
        [](const ExportFontKeyProxy& p) { return p.OriginalFontName(); },
        [](const ExportFontKeyProxy& p, const host::String& v) { p.OriginalFontName(v); },
        changed());
    addConstructionCases(cases, kFontInfo);
    addPropertyCases<ExportFontInfoProxy, host::String>(
        cases, kFontInfo, u"DestinationFontName",
        [](const ExportFontInfoProxy& p) { return p.DestinationFontName(); },
        [](const ExportFontInfoProxy& p, const host::String& v) { p.DestinationFontName(v); },
        changed());

    addConstructionCases(cases, kLinetypeKey);
    addPropertyCases<ExportLinetypeKeyProxy, host::String>(
        cases, kLinetypeKey, u"OriginalLinetypeName",
        [](const ExportLinetypeKeyProxy& p) { return p.OriginalLinetypeName(); },
        [](const ExportLinetypeKeyProxy& p, const host::String& v) { p.OriginalLinetypeName(v); },
        changed());
    addConstructionCases(cases, kLinetypeInfo);
    addPropertyCases<ExportLinetypeInfoProxy, host::String>(
        cases, kLinetypeInfo, u"DestinationLinetypeName",
        [](const ExportLinetypeInfoProxy& p) { return p.DestinationLinetypeName(); },
        [](const ExportLinetypeInfoProxy& p, const host::String& v) {
            p.DestinationLinetypeName(v);
        },
        changed());

    addConstructionCases(cases, kLineweightKey);
    // The value type is std::int32_t here, and 13 differs from the 7 that the key is made with.
    addPropertyCases<ExportLineweightKeyProxy, std::int32_t>(
        cases, kLineweightKey, u"OriginalLineweight",
        [](const ExportLineweightKeyProxy& p) { return p.OriginalLineweight(); },
        [](const ExportLineweightKeyProxy& p, const std::int32_t& v) { p.OriginalLineweight(v); },
        13);
    addConstructionCases(cases, kLineweightInfo);
    addPropertyCases<ExportLineweightInfoProxy, host::String>(
        cases, kLineweightInfo, u"DestinationLineweightName",
        [](const ExportLineweightInfoProxy& p) { return p.DestinationLineweightName(); },
        [](const ExportLineweightInfoProxy& p, const host::String& v) {
            p.DestinationLineweightName(v);
        },
        changed());

    addConstructionCases(cases, kPatternKey);
    // Moves the type from Model to Drafting while the name stays "Crosshatch", so only the first
    // part of the state text should change. The name cases that follow do the reverse.
    addPropertyCases<ExportPatternKeyProxy, FillPatternTargetProxy>(
        cases, kPatternKey, u"OriginalFillPatternType",
        [](const ExportPatternKeyProxy& p) { return p.OriginalFillPatternType(); },
        [](const ExportPatternKeyProxy& p, const FillPatternTargetProxy& v) {
            p.OriginalFillPatternType(v);
        },
        FillPatternTargetProxy::Drafting);
    addPropertyCases<ExportPatternKeyProxy, host::String>(
        cases, kPatternKey, u"OriginalFillPatternName",
        [](const ExportPatternKeyProxy& p) { return p.OriginalFillPatternName(); },
        [](const ExportPatternKeyProxy& p, const host::String& v) { p.OriginalFillPatternName(v); },
        changed());
    addConstructionCases(cases, kPatternInfo);
    addPropertyCases<ExportPatternInfoProxy, host::String>(
        cases, kPatternInfo, u"DestinationPatternName",
        [](const ExportPatternInfoProxy& p) { return p.DestinationPatternName(); },
        [](const ExportPatternInfoProxy& p, const host::String& v) { p.DestinationPatternName(v); },
        changed());
}

} // namespace reliability
