// mj_layercheck --root DIR [--edges FILE]: exits 1 and lists every include or library link that
// goes against the allowed-edges table; 2 on a usage or table error.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/layercheck/LayerCheck.h"

int main(int argc, char** argv) {
    std::string root = ".", edges;
    // Options come as name and value pairs, so i steps by two; i + 1 < argc keeps argv[i + 1] in
    // range.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--root")
            root = argv[i + 1];
        else if (a == "--edges")
            edges = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: mj_layercheck --root DIR [--edges FILE]\n");
            return 2;
        }
    }
    // The default table lies under root, so it can only be worked out once the loop has read
    // --root, in whatever order the options came.
    if (edges.empty()) edges = root + "/tools/layercheck/allowed_edges.txt";
    std::ifstream in(edges);
    if (!in) {
        std::fprintf(stderr, "mj_layercheck: cannot read %s\n", edges.c_str());
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    layercheck::Table table;
    std::string error;
    // A table that does not parse ends the run before the tree is read, which keeps exit code 1
    // for violations that were really found.
    if (!table.parse(text.str(), &error)) {
        std::fprintf(stderr, "mj_layercheck: %s: %s\n", edges.c_str(), error.c_str());
        return 2;
    }
    size_t files = 0;
    const auto found = layercheck::checkTree(table, root, &files);
    for (const auto& v : found) std::printf("%s\n", layercheck::describe(v).c_str());
    std::printf("mj_layercheck: %zu files, %zu modules, %zu violations\n", files, table.modules().size(),
                found.size());
    return found.empty() ? 0 : 1;
}
