// How each of the four simple families crosses between mapping values and proxies. Every
// value goes in through a proxy's constructor or property and comes out through a property.
#pragma once

#include <exportmap/MappingModel.h>
#include <interfaceapi/InterfaceAPI.h>
#include <string>
#include <vector>

namespace exportmap {

namespace DB = Tavenor::Oskera::Proxy::DB;

// Names are UTF-8 in mapping values and UTF-16 in host strings; the reader has checked that
// they are valid and free of U+0000, so they cross unchanged.
inline host::String hostText(const std::string& text) {
    return host::String::FromUtf8(text);
}
// The reverse of hostText, for every name read from a proxy here.
inline std::string utf8Text(const host::String& text) {
    return text.ToUtf8();
}

// Stateless description of one family. The four structs share the same member names, so a template
// can take any of them as its parameter and stay free of family-specific calls.
struct FontFamily {
    static constexpr Family kFamily = Family::Font;
    using Table = DB::ExportFontTableProxy;
    using Key = DB::ExportFontKeyProxy;
    using Info = DB::ExportFontInfoProxy;
    using Mapping = FontMapping;

    // Both overloads return the list inside the file, not a copy: this one for loading from it,
    // the other for filling it. The reference is valid only as long as the file.
    static const std::vector<Mapping>& of(const MappingFile& file) { return file.fonts; }
    static std::vector<Mapping>& of(MappingFile& file) { return file.fonts; }
    // Each call makes a new proxy, which the caller disposes or leaves to the collector.
    static Key makeKey(const Mapping& m) { return host::gcnew<Key>(hostText(m.originalFontName)); }
    static Info makeInfo(const Mapping& m) {
        return host::gcnew<Info>(hostText(m.destinationFontName));
    }
    // The braces fill the mapping by position, original name first. Both are strings, so swapping
    // them would still compile. The texts are the mapping's own, so the proxies may be disposed
    // afterwards.
    static Mapping mapping(const Key& key, const Info& info) {
        return {utf8Text(key.OriginalFontName()), utf8Text(info.DestinationFontName())};
    }
    // Test the result against null before giving it to mapping(), which reads the info's property
    // without a check.
    static Info lookup(const Table& table, const Key& key) { return table.GetExportFontInfo(key); }
    // The caller disposes the iterator when the walk is over.
    static auto iterator(const Table& table) { return table.GetFontTableIterator(); }
};

// Works as FontFamily does, with one name as the key and one as the info; only the proxy types,
// the fields and the list differ.
struct LinetypeFamily {
    static constexpr Family kFamily = Family::Linetype;
    using Table = DB::ExportLinetypeTableProxy;
    using Key = DB::ExportLinetypeKeyProxy;
    using Info = DB::ExportLinetypeInfoProxy;
    using Mapping = LinetypeMapping;

    static const std::vector<Mapping>& of(const MappingFile& file) { return file.linetypes; }
    static std::vector<Mapping>& of(MappingFile& file) { return file.linetypes; }
    static Key makeKey(const Mapping& m) {
        return host::gcnew<Key>(hostText(m.originalLinetypeName));
    }
    static Info makeInfo(const Mapping& m) {
        return host::gcnew<Info>(hostText(m.destinationLinetypeName));
    }
    static Mapping mapping(const Key& key, const Info& info) {
        return {utf8Text(key.OriginalLinetypeName()), utf8Text(info.DestinationLinetypeName())};
    }
    static Info lookup(const Table& table, const Key& key) {
        return table.GetExportLinetypeInfo(key);
    }
    static auto iterator(const Table& table) { return table.GetLinetypeTableIterator(); }
};

// Here the key is a number, so only the info goes through the text conversion: a mapping of 5 to
// "Thin" makes a key from 5 and an info from the host string "Thin".
struct LineweightFamily {
    static constexpr Family kFamily = Family::Lineweight;
    using Table = DB::ExportLineweightTableProxy;
    using Key = DB::ExportLineweightKeyProxy;
    using Info = DB::ExportLineweightInfoProxy;
    using Mapping = LineweightMapping;

    static const std::vector<Mapping>& of(const MappingFile& file) { return file.lineweights; }
    static std::vector<Mapping>& of(MappingFile& file) { return file.lineweights; }
    static Key makeKey(const Mapping& m) { return host::gcnew<Key>(m.originalLineweight); }
    static Info makeInfo(const Mapping& m) {
        return host::gcnew<Info>(hostText(m.destinationLineweightName));
    }
    static Mapping mapping(const Key& key, const Info& info) {
        // The number comes first, as in the mapping, and needs no cast in either direction.
        return {key.OriginalLineweight(), utf8Text(info.DestinationLineweightName())};
    }
    static Info lookup(const Table& table, const Key& key) {
        return table.GetExportLineweightInfo(key);
    }
    static auto iterator(const Table& table) { return table.GetLineweightTableIterator(); }
};

// The key of this family takes two values, the fill pattern type and the name, and both are needed
// to make a key for a lookup.
struct PatternFamily {
    static constexpr Family kFamily = Family::Pattern;
    using Table = DB::ExportPatternTableProxy;
    using Key = DB::ExportPatternKeyProxy;
    using Info = DB::ExportPatternInfoProxy;
    using Mapping = PatternMapping;

    static const std::vector<Mapping>& of(const MappingFile& file) { return file.patterns; }
    static std::vector<Mapping>& of(MappingFile& file) { return file.patterns; }
    static Key makeKey(const Mapping& m) {
        // Any number crosses unchanged, also one that names no member.
        return host::gcnew<Key>(static_cast<DB::FillPatternTargetProxy>(m.originalFillPatternType),
                                hostText(m.originalFillPatternName));
    }
    static Info makeInfo(const Mapping& m) {
        return host::gcnew<Info>(hostText(m.destinationPatternName));
    }
    // Undoes the cast in makeKey, so a type of 7 goes in as the enumeration value 7 and comes out
    // as the number 7. The order of the braces is type, original name, destination name; the last
    // two are both strings, so the compiler would not notice a swap.
    static Mapping mapping(const Key& key, const Info& info) {
        return {static_cast<std::int32_t>(key.OriginalFillPatternType()),
                utf8Text(key.OriginalFillPatternName()), utf8Text(info.DestinationPatternName())};
    }
    // The key must carry both the type and the name, as makeKey sets them.
    static Info lookup(const Table& table, const Key& key) {
        return table.GetExportPatternInfo(key);
    }
    static auto iterator(const Table& table) { return table.GetPatternTableIterator(); }
};

} // namespace exportmap
