/*
 * Runs a function or a program in a forked child and returns its output, errors and way of ending.
 * Both public calls go through runForked, which joins the pipes and forks; the parent then reads
 * until both pipes close or time runs out, and only after that waits for the child.
 */
#include "tests/support/child_process.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// Reads both pipes in turn, because a child that fills one nobody reads would block for good. A
// timeout kills the child, which finish then reports as signal SIGKILL.
void drain (int outFd, int errFd, std::string &out, std::string &err, pid_t pid, int timeoutSeconds)
{
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    time_t deadline = time (nullptr) + timeoutSeconds;
    char buffer[4096];
    while (open > 0)
    {
        int left = (int) (deadline - time (nullptr));
        if (left <= 0)
        {
            kill (pid, SIGKILL);
            break;
        }
        // Wakes at least once a second so that the deadline is checked even when the child is
        // silent.
        if (poll (fds, 2, 1000) < 0)
            break;
        for (int i = 0; i < 2; i++)
        {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = read (fds[i].fd, buffer, sizeof buffer);
            if (n <= 0)
            {
                close (fds[i].fd);
                // poll skips negative descriptors, so the closed pipe drops out while the other
                // goes on.
                fds[i].fd = -1;
                open--;
                continue;
            }
            (i == 0 ? out : err).append (buffer, (size_t) n);
        }
    }
    for (auto &fd : fds)
        if (fd.fd >= 0)
            close (fd.fd);
}

ChildResult finish (pid_t pid, int outFd, int errFd, int timeoutSeconds)
{
    ChildResult result {-1, 0, "", ""};
    drain (outFd, errFd, result.output, result.errors, pid, timeoutSeconds);
    int status = 0;
    waitpid (pid, &status, 0);
    if (WIFEXITED (status))
        result.exitStatus = WEXITSTATUS (status);
    else if (WIFSIGNALED (status))
        result.signal = WTERMSIG (status);
    return result;
}

// Forks with the child's standard output and error piped back; `body` runs
// in the child and ends it.
ChildResult runForked (const std::function<void ()> &body, int timeoutSeconds)
{
    int outPipe[2], errPipe[2];
    if (pipe (outPipe) != 0 || pipe (errPipe) != 0)
        abort ();
    // Text still in the buffers would be copied by the fork and could come out twice.
    fflush (stdout);
    fflush (stderr);
    pid_t pid = fork ();
    if (pid == 0)
    {
        dup2 (outPipe[1], 1);
        dup2 (errPipe[1], 2);
        close (outPipe[0]);
        close (errPipe[0]);
        body ();
        // Reached when body returns, as it does after a failed execv.
        _exit (127);
    }
    // While the parent held a write end, its reads would not see the end of the pipe.
    close (outPipe[1]);
    close (errPipe[1]);
    return finish (pid, outPipe[0], errPipe[0], timeoutSeconds);
}

}

ChildResult runInChild (const std::function<void ()> &fn)
{
    return runForked (
        [&fn] {
            fn ();
            // _exit does not flush the stdio buffers, so captured text would be lost.
            fflush (stdout);
            fflush (stderr);
            _exit (0);
        },
        60);
}

ChildResult runProgram (const std::vector<std::string> &argv, const std::string &workDir,
                        const std::vector<std::string> &extraEnv, int timeoutSeconds)
{
    return runForked (
        [&] {
            int devNull = open ("/dev/null", O_RDONLY);
            if (devNull >= 0)
                dup2 (devNull, 0);
            if (chdir (workDir.c_str ()) != 0)
                _exit (127);
            for (const auto &entry : extraEnv)
                putenv (strdup (entry.c_str ()));
            std::vector<char *> args;
            for (const auto &arg : argv)
                args.push_back (const_cast<char *> (arg.c_str ()));
            args.push_back (nullptr);
            // No PATH search is made, and a relative program path counts from workDir.
            execv (args[0], args.data ());
        },
        timeoutSeconds);
}
