// The JSON the tool writes: each record built as an nlohmann::ordered_json (members in the
// order they are put) and dumped on one line, with the characters a reader cannot see
// escaped; the tables written a record at a time.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include <exportmap/MappingModel.h>

#include "StandardOutput.h"

namespace exportmap {

using JsonRecord = nlohmann::ordered_json;

// `value` on one line as nlohmann's compact dump writes it, UTF-8 kept as it is (a byte that
// is not UTF-8 becomes U+FFFD instead of throwing), then DEL and the characters a reader
// cannot see (exportmap/InvisibleCharacters.h) written as \uXXXX so that they show.
std::string dumpJson(const nlohmann::ordered_json& value);

// One mapping as a record; enumerations as their member name, or for a value that names no
// member, its number as a string with the number beside it ("specialType":"0",
// "specialTypeNumber":0).
JsonRecord jsonRecord(const FontMapping& m);
JsonRecord jsonRecord(const LinetypeMapping& m);
JsonRecord jsonRecord(const LineweightMapping& m);
JsonRecord jsonRecord(const PatternMapping& m);
JsonRecord jsonRecord(const LayerMapping& m);

// The tables as one object with an array per family, a record per line, written as the
// records come: begin(family), record(mapping) for each, end(family), and finish() after
// the last family. Only the brackets and separators around the records are written here.
class JsonTablesWriter {
public:
    explicit JsonTablesWriter(StandardOutput& out);
    void begin(Family family);
    template <class Mapping>
    void record(const Mapping& m) {
        put(dumpJson(jsonRecord(m)));
    }
    void end(Family family);
    void finish();

private:
    void put(const std::string& record);

    StandardOutput& m_out;
    std::size_t m_families = 0;
    std::size_t m_records = 0;
};

// All of `tables` through a JsonTablesWriter.
void writeJson(StandardOutput& out, const MappingFile& tables);

} // namespace exportmap
