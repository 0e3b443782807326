// How the file format spells its header line, for both the reader and the writer (the layer
// fields are in <exportmap/LayerFields.h>).
#pragma once

#include <string>
#include <string_view>

#include <exportmap/LayerFields.h>

namespace exportmap::detail {

// The header line's two words: the format's name and the one version this reader reads.
inline constexpr std::string_view kHeaderWord = "exportmap";
inline constexpr std::string_view kFormatVersion = "1";

// The header line as a whole, as the writer writes it and messages quote it.
inline std::string headerLine() {
    return std::string(kHeaderWord) + " " + std::string(kFormatVersion);
}

} // namespace exportmap::detail
