#pragma once
// The layer check: reads the allowed-edges table and the include lines (and the CMake library
// links) of every client and server source, and reports each one that points where its module
// may not go. Standard library only, so it can check the tree before anything else builds.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace layercheck {

struct Module {
    std::string name;
    std::string folder;              // "screens/room/", from the repository root
    std::vector<std::string> below;  // the modules it may include directly
};

class Table {
  public:
    // Parses the table's text; false with the line and reason in *error.
    bool parse(const std::string& text, std::string* error);

    const std::vector<Module>& modules() const { return modules_; }
    // The module whose folder is the longest that holds `path` (relative, '/'-separated);
    // null when none does.
    const Module* moduleOf(const std::string& path) const;
    const Module* find(const std::string& name) const;
    // Whether `from` may include `to`: the same module, or one reached through the table.
    bool allows(const std::string& from, const std::string& to) const;

  private:
    std::vector<Module> modules_;
    std::vector<std::vector<bool>> reach_;
    int indexOf(const std::string& name) const;
};

struct Violation {
    std::string file;  // relative path
    int line = 0;
    std::string what;  // the include or the linked library
    std::string from;  // module of the file
    std::string to;    // module it reaches ("" for a file outside every module)
};

// The include lines of one file. `exists` tells whether a relative path is a file of the tree
// (includes are read from the repository root first, then from the file's folder).
std::vector<Violation> checkSource(const Table& table, const std::string& path, const std::string& text,
                                   const std::function<bool(const std::string&)>& exists);

// The mj_library(...) and target_link_libraries(...) links of one CMakeLists.txt.
std::vector<Violation> checkCMake(const Table& table, const std::string& path, const std::string& text);

// Every source and CMakeLists.txt under the checked top folders of `root` (all but tests,
// benchmarks, fuzz targets, resources, scripts and build folders). A source outside every
// module is a violation too, so a new folder has to be placed in the table.
std::vector<Violation> checkTree(const Table& table, const std::filesystem::path& root, size_t* filesRead);

std::string describe(const Violation& v);

}  // namespace layercheck
