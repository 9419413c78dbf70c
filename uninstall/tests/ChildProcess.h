#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A program run as a child process with pipes on its console, for tests that
// drive the real executable.
class ChildProcess {
public:
    struct Result {
        int exitCode = -1;
        std::string out;
        std::string err;
    };

    // Where the child's standard output goes: a pipe this object reads, or a
    // pipe whose reading end is closed before the child starts, so that every
    // write fails (EPIPE: the child ignores SIGPIPE).
    enum class Output { Read, Unwritable };

    // `environment` is added to (or, with no value, removed from) this
    // process's environment; `folder` is the child's current directory.
    ChildProcess(const std::vector<std::string>& argv,
                 const std::map<std::string, std::optional<std::string>>& environment,
                 const std::string& folder = {}, Output output = Output::Read);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    [[nodiscard]] pid_t pid() const { return mPid; }
    void write(const std::string& text);
    // Reads the output until standard output holds `text`; false on timeout
    // or when the child closed its output first.
    [[nodiscard]] bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout);
    // Closes the input, reads everything and waits for the exit.
    [[nodiscard]] Result finish(std::chrono::milliseconds timeout = std::chrono::seconds(20));

private:
    bool readSome(std::chrono::milliseconds timeout);

    pid_t mPid = -1;
    int mIn = -1;
    int mOut = -1;
    int mErr = -1;
    Result mResult;
};
