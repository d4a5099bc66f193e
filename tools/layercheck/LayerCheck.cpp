/*
 * Decides which module may reach which, then holds include lines and CMake links against that.
 * Table::parse must succeed first: it fills the module list and the reach matrix that the checks
 * query. checkTree walks the folders and passes the text of a source to checkSource and of a
 * CMakeLists.txt to checkCMake, which map names to modules, ask Table::allows and return
 * violations. Those two take text and touch no files themselves, apart from what the exists
 * callback does.
 */
#include "tools/layercheck/LayerCheck.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace layercheck {
namespace {

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Folders that hold no checked code.
const std::set<std::string> kSkippedTop{"tests",   "bench",   "fuzz",  "res",
                                        "res-src", "scripts", "cmake", "out"};

bool isSource(const std::filesystem::path& p) {
    const std::string e = p.extension().string();
    return e == ".h" || e == ".hpp" || e == ".cpp" || e == ".cc";
}

std::string normalise(const std::filesystem::path& p) {
    return p.lexically_normal().generic_string();
}

}  // namespace

// Works in two passes, because a module may name one listed further down. error must not be null.
// After false the table must not be queried, since reach_ may not cover the modules just read.
bool Table::parse(const std::string& text, std::string* error) {
    modules_.clear();
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::string left = line, right;
        if (auto colon = line.find(':'); colon != std::string::npos) {
            left = line.substr(0, colon);
            right = line.substr(colon + 1);
        }
        const auto head = words(left);
        if (head.empty() && words(right).empty()) continue;
        // The closing slash keeps the prefix match in moduleOf on whole folder names: without it
        // screens/room would also claim screens/roomlist/A.h.
        if (head.size() != 2 || head[1].back() != '/') {
            *error = "line " + std::to_string(n) + ": expected 'name folder/ [: modules]'";
            return false;
        }
        if (find(head[0])) {
            *error = "line " + std::to_string(n) + ": module " + head[0] + " listed twice";
            return false;
        }
        modules_.push_back({head[0], head[1], words(right)});
    }
    const int count = static_cast<int>(modules_.size());
    for (const Module& m : modules_)
        for (const std::string& b : m.below)
            if (!find(b)) {
                *error = "module " + m.name + " names unknown module " + b;
                return false;
            }
    // Reach through the table (a small graph: plain repeated closure is enough).
    reach_.assign(count, std::vector<bool>(count, false));
    for (int i = 0; i < count; ++i) {
        reach_[i][i] = true;
        for (const std::string& b : modules_[i].below) reach_[i][indexOf(b)] = true;
    }
    // The middle module k has to be the outer loop for one sweep to find chains of any length. If
    // room lists ui and ui lists base, then k = ui sets room to base.
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < count; ++i)
            if (reach_[i][k])
                for (int j = 0; j < count; ++j)
                    if (reach_[k][j]) reach_[i][j] = true;
    // Runs on the closed matrix, so a cycle through several modules shows up as a pair too. The
    // diagonal is skipped because each module was set to reach itself.
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j)
            if (i != j && reach_[i][j] && reach_[j][i]) {
                *error = "modules " + modules_[i].name + " and " + modules_[j].name + " reach each other";
                return false;
            }
    return true;
}

int Table::indexOf(const std::string& name) const {
    for (size_t i = 0; i < modules_.size(); ++i)
        if (modules_[i].name == name) return static_cast<int>(i);
    return -1;
}

const Module* Table::find(const std::string& name) const {
    const int i = indexOf(name);
    return i < 0 ? nullptr : &modules_[i];
}

// With folders screens/ and screens/room/ in the table, screens/room/A.cpp belongs to the second
// and screens/B.cpp to the first. The order of the table's lines does not matter for nested
// folders.
const Module* Table::moduleOf(const std::string& path) const {
    const Module* best = nullptr;
    for (const Module& m : modules_)
        if (path.compare(0, m.folder.size(), m.folder) == 0 &&
            (!best || m.folder.size() > best->folder.size()))
            best = &m;
    return best;
}

// An unknown name has index -1 and gives false before reach_ is indexed.
bool Table::allows(const std::string& from, const std::string& to) const {
    const int i = indexOf(from), j = indexOf(to);
    return i >= 0 && j >= 0 && reach_[i][j];
}

std::vector<Violation> checkSource(const Table& table, const std::string& path, const std::string& text,
                                   const std::function<bool(const std::string&)>& exists) {
    std::vector<Violation> out;
    const Module* self = table.moduleOf(path);
    if (!self) {
        out.push_back({path, 0, "(file)", "", ""});
        return out;
    }
    // Matches quoted includes at the start of a line; angle-bracket ones and those behind // are
    // passed over.
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    const std::string dir = std::filesystem::path(path).parent_path().generic_string();
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        std::smatch m;
        if (!std::regex_search(line, m, kInclude)) continue;
        std::string target = normalise(m[1].str());
        // From screens/room/A.cpp, "../ui/Box.h" is not found from the root and becomes
        // screens/ui/Box.h. If neither place has the file, the path stays as written and is still
        // matched by its folder.
        if (!exists(target)) {
            const std::string local = normalise(std::filesystem::path(dir) / target);
            if (exists(local)) target = local;
        }
        const Module* to = table.moduleOf(target);
        if (!to) continue;  // outside the checked modules (tests' helpers, generated files)
        if (!table.allows(self->name, to->name)) out.push_back({path, n, m[1].str(), self->name, to->name});
    }
    return out;
}

// Targets are looked up by name in the table, so a module must be named like its CMake library.
// Arguments that name no module, such as PUBLIC or an outside library, are ignored.
std::vector<Violation> checkCMake(const Table& table, const std::string& path, const std::string& text) {
    std::vector<Violation> out;
    // One call at a time: mj_library(name ... DEPS a b c) and target_link_libraries(name ... a b).
    static const std::regex kCall(R"re((mj_library|target_link_libraries)\s*\(([^)]*)\))re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kCall); it != std::sregex_iterator();
         ++it) {
        const std::smatch& m = *it;
        const auto args = words(m[2].str());
        if (args.empty() || !table.find(args[0])) continue;
        // Counts the line ends before the call, so a link in a call spread over several lines is
        // reported at the line where the call starts.
        const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + m.position(0), '\n'));
        // The arguments of target_link_libraries are links from the start, while those of
        // mj_library count only after DEPS and until SOURCES.
        bool inDeps = m[1].str() == "target_link_libraries";
        for (size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "DEPS") {
                inDeps = true;
                continue;
            }
            if (args[i] == "SOURCES") {
                inDeps = false;
                continue;
            }
            if (!inDeps || !table.find(args[i])) continue;
            if (!table.allows(args[0], args[i]))
                out.push_back({path, line, "links " + args[i], args[0], args[i]});
        }
    }
    return out;
}

// Files lying directly in root are not read. The skip list applies to top folders alone, so a
// folder named tests deeper inside a checked one is still walked.
std::vector<Violation> checkTree(const Table& table, const std::filesystem::path& root, size_t* filesRead) {
    namespace fs = std::filesystem;
    std::vector<Violation> out;
    size_t files = 0;
    const auto exists = [&root](const std::string& rel) { return fs::is_regular_file(root / rel); };
    for (const auto& top : fs::directory_iterator(root)) {
        if (!top.is_directory()) continue;
        const std::string name = top.path().filename().string();
        if (name.empty() || name[0] == '.' || kSkippedTop.count(name) || name.rfind("build", 0) == 0)
            continue;
        for (auto it = fs::recursive_directory_iterator(top.path()); it != fs::recursive_directory_iterator();
             ++it) {
            if (!it->is_regular_file()) continue;
            const fs::path& p = it->path();
            // Made relative with forward slashes, the form in which the table's folders are
            // written.
            const std::string rel = fs::relative(p, root).generic_string();
            std::vector<Violation> found;
            if (isSource(p))
                found = checkSource(table, rel, readFile(p), exists);
            else if (p.filename() == "CMakeLists.txt")
                found = checkCMake(table, rel, readFile(p));
            else
                continue;
            ++files;
            out.insert(out.end(), found.begin(), found.end());
        }
    }
    // Directory iteration has no fixed order; sorting by file and line keeps the report in the
    // same file order from run to run.
    std::sort(out.begin(), out.end(), [](const Violation& a, const Violation& b) {
        return std::tie(a.file, a.line) < std::tie(b.file, b.line);
    });
    if (filesRead) *filesRead = files;
    return out;
}

// An empty from marks a file outside the table, where there is no line or target module to print.
std::string describe(const Violation& v) {
    if (v.from.empty()) return v.file + ": in no module of the table (add its folder)";
    return v.file + ":" + std::to_string(v.line) + ": " + v.what + " — " + v.from + " may not reach " + v.to;
}

}  // namespace layercheck
