#pragma once
// Writing DTBL tables: "DTBL", a uint32 record count, then fixed-size records, each a uint32
// key followed by its text, zero-terminated and zero-padded (all little-endian). The sources
// are CSV files of "key,text" rows under a header line; a manifest names each table's source,
// output file and record size.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dtbltool {

struct Row {
    uint32_t key = 0;
    std::string text;
};

struct ManifestEntry {
    std::string source;
    std::string output;
    size_t recordSize = 0;
};

// CSV with a header line; the text may be quoted ("" for a quote inside). False with a reason
// naming the line on a malformed row.
bool parseCsv(const std::string& csv, std::vector<Row>& rows, std::string& error);
// Lines "source output record-size"; '#' starts a comment.
bool parseManifest(const std::string& text, std::vector<ManifestEntry>& entries, std::string& error);
// False when a key repeats, a text does not fit with its terminator, or the size is below 5.
bool encodeTable(const std::vector<Row>& rows, size_t recordSize, std::vector<uint8_t>& out,
                 std::string& error);

}  // namespace dtbltool
