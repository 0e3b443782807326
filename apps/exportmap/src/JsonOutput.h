// The JSON the tool writes: strings escaped so that invisible characters show, records of
// the tables one at a time.
#pragma once

#include "StandardOutput.h"

#include <exportmap/MappingModel.h>
#include <string>
#include <string_view>

namespace exportmap {

// `text` as a JSON string: quotes, backslashes and control characters escaped, and the
// characters a reader cannot see (exportmap/InvisibleCharacters.h) as \uXXXX.
void appendJsonString(std::string& out, std::string_view text);

// One mapping as a JSON object on one line; enumerations as their member name, or for a value
// that names no member, its number as a string with the number beside it ("specialType": "0",
// "specialTypeNumber": 0).
void appendJsonRecord(std::string& out, const FontMapping& m);
void appendJsonRecord(std::string& out, const LinetypeMapping& m);
void appendJsonRecord(std::string& out, const LineweightMapping& m);
void appendJsonRecord(std::string& out, const PatternMapping& m);
void appendJsonRecord(std::string& out, const LayerMapping& m);

// The tables as one object with an array per family, a record per line, written as the
// records come: begin(family), record(mapping) for each, end(family), and finish() after
// the last family.
class JsonTablesWriter {
public:
    explicit JsonTablesWriter(StandardOutput& out);
    void begin(Family family);
    template <class Mapping>
    void record(const Mapping& m) {
        m_record.clear();
        appendJsonRecord(m_record, m);
        put(m_record);
    }
    void end(Family family);
    void finish();

private:
    void put(const std::string& record);

    StandardOutput& m_out;
    std::string m_record;
    std::size_t m_families = 0;
    std::size_t m_records = 0;
};

// All of `tables` through a JsonTablesWriter.
void writeJson(StandardOutput& out, const MappingFile& tables);

} // namespace exportmap
