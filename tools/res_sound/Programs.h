#pragma once
// Runs the packaged command-line tools the sound generator is built on (espeak-ng, sox, lame):
// always by argument vector, never through a shell, so texts and paths reach them verbatim.

#include <string>
#include <vector>

// The program's path on $PATH, "" when it is not installed.
std::string findProgram(const std::string& name);

struct RunResult {
    int exitCode = -1;   // -1: it could not be started or did not exit normally
    std::string output;  // what it wrote to stdout and stderr
};

// Runs `argv` (argv[0] looked up on $PATH) and waits for it.
RunResult runProgram(const std::vector<std::string>& argv);
