/*
 * Turns source text into table bytes wholly in memory, with no file access of its own. Rows come
 * out of parseCsv and go on to encodeTable, which is where repeated keys and oversized texts are
 * caught; parseManifest supplies the record sizes. The three public functions clear their output
 * first and stop at the first bad line or row with a reason in error, so after false the output
 * may be partial.
 */
#include "tools/dtbl/DtblWriter.h"

#include <cerrno>
#include <cstdlib>
#include <set>
#include <sstream>

namespace dtbltool {

namespace {

// The shifts fix the byte order whatever the host's own is: 0x01020304 is appended as 04 03 02 01.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Digits are checked by hand because strtoull also accepts leading spaces and a sign. 4294967295
// passes, 4294967296 is refused.
bool parseKey(const std::string& s, uint32_t& key) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    // strtoull does not clear errno, so an ERANGE left by an earlier call would fail a good key.
    errno = 0;
    const unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
    if (errno == ERANGE || v > 0xFFFFFFFFull) return false;
    key = static_cast<uint32_t>(v);
    return true;
}

// The text field after the first comma: plain to the end of the line, or quoted.
bool parseText(const std::string& s, std::string& text) {
    if (s.empty() || s[0] != '"') {
        text = s;
        return true;
    }
    text.clear();
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] != '"') {
            text += s[i];
            continue;
        }
        // A doubled quote stands for one: "a""b" yields a"b, and ++i steps over the second of the
        // pair.
        if (i + 1 < s.size() && s[i + 1] == '"') {
            text += '"';
            ++i;
            continue;
        }
        return i + 1 == s.size();  // the closing quote ends the line
    }
    return false;
}

}  // namespace

bool parseCsv(const std::string& csv, std::vector<Row>& rows, std::string& error) {
    rows.clear();
    std::istringstream in(csv);
    std::string line;
    int number = 0;
    bool header = true;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (header) {
            header = false;
            continue;
        }
        if (line.empty()) continue;
        const size_t comma = line.find(',');
        Row row;
        // The npos test has to come first: comma + 1 would wrap to 0 and the whole line would be
        // taken as text.
        if (comma == std::string::npos || !parseKey(line.substr(0, comma), row.key) ||
            !parseText(line.substr(comma + 1), row.text)) {
            error = "line " + std::to_string(number) + ": expected key,text";
            return false;
        }
        rows.push_back(std::move(row));
    }
    return true;
}

bool parseManifest(const std::string& text, std::vector<ManifestEntry>& entries, std::string& error) {
    entries.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream fields(line);
        ManifestEntry e;
        std::string size;
        if (!(fields >> e.source)) continue;
        std::string extra;
        // A fourth field is refused, so a file name with a space in it ends in this error instead
        // of shifting the other fields.
        if (!(fields >> e.output >> size) || (fields >> extra)) {
            error = "manifest line " + std::to_string(number) + ": expected source output record-size";
            return false;
        }
        uint32_t n = 0;
        if (!parseKey(size, n)) {
            error = "manifest line " + std::to_string(number) + ": bad record size";
            return false;
        }
        e.recordSize = n;
        entries.push_back(std::move(e));
    }
    return true;
}

bool encodeTable(const std::vector<Row>& rows, size_t recordSize, std::vector<uint8_t>& out,
                 std::string& error) {
    out.clear();
    if (recordSize < 5) {
        error = "record size below 5";
        return false;
    }
    std::set<uint32_t> keys;
    out.insert(out.end(), {'D', 'T', 'B', 'L'});
    put32(out, static_cast<uint32_t>(rows.size()));
    for (const auto& r : rows) {
        if (!keys.insert(r.key).second) {
            error = "key " + std::to_string(r.key) + " repeats";
            return false;
        }
        // With 16-byte records the key takes 4 and leaves 12, so the longest text is 11 bytes,
        // followed by one zero.
        if (r.text.size() + 1 > recordSize - 4) {
            error = "text of key " + std::to_string(r.key) + " does not fit in " + std::to_string(recordSize);
            return false;
        }
        put32(out, r.key);
        out.insert(out.end(), r.text.begin(), r.text.end());
        out.insert(out.end(), recordSize - 4 - r.text.size(), 0);
    }
    return true;
}

}  // namespace dtbltool
