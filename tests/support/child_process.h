// Running code or the real program in a child process, capturing its
// standard error and exit status (fatal errors end the process).
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ChildResult
{
    int exitStatus;      // -1 when the child did not exit normally
    int signal;          // the signal that ended it, else 0
    std::string output;  // standard output
    std::string errors;  // standard error
};

// Runs fn in a forked child; the child exits 0 when fn returns.
ChildResult runInChild (const std::function<void ()> &fn);

// Runs a program with arguments (argv[0] included) in a working directory.
// extraEnv entries "NAME=value" are added to the environment; timeoutSeconds
// kills a child that hangs.
ChildResult runProgram (const std::vector<std::string> &argv, const std::string &workDir,
                        const std::vector<std::string> &extraEnv = {}, int timeoutSeconds = 60);
