/*
 * Looks programs up on $PATH and runs them without a shell. A child's output goes to a temporary
 * file that is read back once the child has ended. A run that can't start leaves the exit code at
 * its default of -1.
 */
#include "tools/res_sound/Programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

extern char** environ;

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        const std::string candidate = dir + "/" + name;
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

RunResult runProgram(const std::vector<std::string>& args) {
    RunResult r;
    if (args.empty()) return r;
    char outName[] = "/tmp/mj-res-sound-XXXXXX";
    // A file instead of a pipe: the child can write a lot before it is read, where a full pipe
    // would block it while waitpid waits.
    const int out = mkstemp(outName);
    if (out < 0) return r;
    // The open descriptor keeps the file alive without its name, so nothing is left behind.
    unlink(outName);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out, 1);
    posix_spawn_file_actions_adddup2(&fa, out, 2);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (spawned == 0) {
        int status = 0;
        pid_t w;
        while ((w = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        r.exitCode = w == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The child shares this descriptor's offset, which now stands at the end of its output.
    lseek(out, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = read(out, buf, sizeof buf)) > 0) r.output.append(buf, size_t(n));
    close(out);
    return r;
}
