// mj_dtbl: one table   mj_dtbl table <source.csv> <record-size> <output.tbl>
//          all tables  mj_dtbl all <source dir> <output dir>   (reads <source dir>/tables.txt)

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/dtbl/DtblWriter.h"

namespace {

// Binary mode leaves line ends as they are; parseCsv strips a trailing carriage return itself. An
// empty file counts as read and gives an empty string.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Parses and encodes before the output is opened, so a bad source leaves an existing table
// untouched.
bool buildOne(const std::string& source, size_t recordSize, const std::string& output) {
    std::string csv, error;
    if (!readFile(source, csv)) {
        std::fprintf(stderr, "mj_dtbl: cannot read %s\n", source.c_str());
        return false;
    }
    std::vector<dtbltool::Row> rows;
    std::vector<uint8_t> bytes;
    if (!dtbltool::parseCsv(csv, rows, error) || !dtbltool::encodeTable(rows, recordSize, bytes, error)) {
        std::fprintf(stderr, "mj_dtbl: %s: %s\n", source.c_str(), error.c_str());
        return false;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open is caught here too, since writing to a stream that is not open leaves it in a
    // failed state.
    if (!out) {
        std::fprintf(stderr, "mj_dtbl: cannot write %s\n", output.c_str());
        return false;
    }
    std::printf("mj_dtbl: %s: %zu records\n", output.c_str(), rows.size());
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: mj_dtbl table <source.csv> <record-size> <output.tbl>\n"
                 "       mj_dtbl all <source dir> <output dir>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "table") {
        const long size = std::strtol(argv[3], nullptr, 10);
        // Text that is not a number comes back from strtol as 0 and lands here. Sizes 1 to 4 go
        // through and are refused by encodeTable.
        if (size <= 0) return usage();
        return buildOne(argv[2], static_cast<size_t>(size), argv[4]) ? 0 : 1;
    }
    if (argc == 4 && std::string(argv[1]) == "all") {
        const std::string src = argv[2], dst = argv[3];
        std::string manifest, error;
        std::vector<dtbltool::ManifestEntry> entries;
        if (!readFile(src + "/tables.txt", manifest) || !dtbltool::parseManifest(manifest, entries, error)) {
            // parseManifest sets a reason whenever it fails, so an empty error means tables.txt
            // itself could not be read.
            std::fprintf(stderr, "mj_dtbl: %s/tables.txt: %s\n", src.c_str(),
                         error.empty() ? "cannot read" : error.c_str());
            return 1;
        }
        bool ok = true;
        // buildOne stands left of && so that the remaining tables are still built after one fails;
        // ok then stays false. The output folder must exist already, as opening a file does not
        // create it.
        for (const auto& e : entries)
            ok = buildOne(src + "/" + e.source, e.recordSize, dst + "/" + e.output) && ok;
        return ok ? 0 : 1;
    }
    return usage();
}
