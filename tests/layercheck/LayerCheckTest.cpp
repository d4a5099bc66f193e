/*
 * Checks the tool that holds a source tree to a table of modules and the modules they may use.
 * Most tests parse the small table below and pass text straight to the checks for includes or
 * CMake links, comparing the violations found by module and line. The last one writes a real tree
 * to a temporary folder and checks it as a whole.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "tools/layercheck/LayerCheck.h"

namespace {

using layercheck::Table;

// A row gives a name, a folder ending in a slash and, after the colon, the modules it may use
// directly.
const char* kTable = R"(
# three layers and a server beside them
low     low/
mid     mid/        : low
top     top/        : mid
sub     mid/sub/    : low
server  server/     : low
)";

Table table() {
    Table t;
    std::string error;
    EXPECT_TRUE(t.parse(kTable, &error)) << error;
    return t;
}

TEST(LayerCheck, ReachFollowsTheTableDownOnly) {
    const Table t = table();
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"top", "mid", true},  {"top", "low", true},  {"mid", "low", true},     {"low", "mid", false},
        {"mid", "top", false}, {"top", "top", true},  {"server", "mid", false}, {"mid", "server", false},
        {"sub", "mid", false}, {"mid", "sub", false},
    };
    for (const Case& c : cases) EXPECT_EQ(t.allows(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

TEST(LayerCheck, TheLongestFolderNamesTheModule) {
    const Table t = table();
    EXPECT_EQ(t.moduleOf("mid/sub/a.h")->name, "sub");
    EXPECT_EQ(t.moduleOf("mid/a.h")->name, "mid");
    // The slash belongs to the match, so "middle/" does not count as being under "mid/".
    EXPECT_EQ(t.moduleOf("middle/a.h"), nullptr);
}

TEST(LayerCheck, BrokenTablesAreRefused) {
    const char* bad[] = {
        "a a/\nb b/ : c\n",      // unknown module
        "a a/ : b\nb b/ : a\n",  // a cycle
        "a a/\na b/\n",          // twice
        "a\n",                   // no folder
        "a a\n",                 // folder without its slash
    };
    for (const char* text : bad) {
        Table t;
        std::string error;
        EXPECT_FALSE(t.parse(text, &error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

TEST(LayerCheck, AnUpwardIncludeIsReportedWithItsLine) {
    const Table t = table();
    const std::set<std::string> files{"low/a.h", "mid/b.h", "top/c.h", "mid/sub/d.h"};
    // Stands in for the disk, so includes are resolved against this set alone.
    const auto exists = [&](const std::string& p) { return files.count(p) > 0; };
    const std::string text =
        "#include <vector>\n#include \"low/a.h\"\n  #  include \"top/c.h\"\n"
        "// #include \"top/c.h\" in a comment is no directive\n";
    const auto found = layercheck::checkSource(t, "mid/b.cpp", text, exists);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 3);
    EXPECT_EQ(found[0].to, "top");
    // A path beside the file resolves from its folder: mid/sub/d.h is another module.
    const auto local = layercheck::checkSource(t, "mid/b.cpp", "#include \"sub/d.h\"\n", exists);
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0].to, "sub");
}

TEST(LayerCheck, ASourceOutsideEveryModuleIsReported) {
    const auto found =
        layercheck::checkSource(table(), "newfolder/x.cpp", "", [](const std::string&) { return false; });
    // The text is empty, so the report is about the file's own place, not about an include.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].from.empty());
}

TEST(LayerCheck, LibraryLinksAgainstTheTableAreReported) {
    const std::string cmake =
        "mj_library(low SOURCES a.cpp DEPS mid)\n"
        "mj_library(top SOURCES b.cpp\n  DEPS mid low Threads::Threads)\n"
        "target_link_libraries(server PUBLIC top)\n"
        "target_link_libraries(unrelated PUBLIC top)\n";
    const auto found = layercheck::checkCMake(table(), "x/CMakeLists.txt", cmake);
    // low may not use mid, and server may not use top. The call for top spans two lines and is
    // allowed; Threads::Threads and unrelated are not in the table and are passed over.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].from, "low");
    EXPECT_EQ(found[0].line, 1);
    EXPECT_EQ(found[1].from, "server");
    EXPECT_EQ(found[1].line, 4);
}

TEST(LayerCheck, APlantedUpwardIncludeFailsTheTreeCheck) {
    namespace fs = std::filesystem;
    // mkdtemp writes the chosen name over the X's, so this must be a writable array, not a pointer
    // to a literal.
    char tmpl[] = "/tmp/mj-layers-XXXXXX";
    const fs::path root = mkdtemp(tmpl);
    const auto write = [&](const std::string& rel, const std::string& text) {
        fs::create_directories((root / rel).parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the tree is checked.
        std::ofstream(root / rel) << text;
    };
    write("low/a.h", "#pragma once\n");
    write("mid/b.h", "#include \"low/a.h\"\n");
    write("tests/t.cpp", "#include \"top/c.h\"\n");  // tests may include anything
    size_t files = 0;
    EXPECT_TRUE(layercheck::checkTree(table(), root, &files).empty());
    // Only the files under low/ and mid/ are counted; the one under tests/ is not.
    EXPECT_EQ(files, 2u);
    write("low/planted.cpp", "#include \"mid/b.h\"\n");
    const auto found = layercheck::checkTree(table(), root, &files);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].file, "low/planted.cpp");
    fs::remove_all(root);
}

}  // namespace
