#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::optional<std::string>>& environment,
                           const std::string& folder, Output output) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::size_t eq = entry.find('=');
        env[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
    }
    for (const auto& [name, value] : environment) {
        if (value) {
            env[name] = *value;
        } else {
            env.erase(name);
        }
    }
    std::vector<std::string> envText;
    for (const auto& [name, value] : env) {
        envText.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& e : envText) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& a : args) {
        argp.push_back(a.data());
    }
    argp.push_back(nullptr);

    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    if (output == Output::Unwritable) {
        ::close(out[0]);
        out[0] = -1;
    }
    ::signal(SIGPIPE, SIG_IGN);
    mPid = ::fork();
    if (mPid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (mPid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        if (output == Output::Read) {
            ::signal(SIGPIPE, SIG_DFL);
        }
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    mIn = in[1];
    mOut = out[0];
    mErr = err[0];
}

ChildProcess::~ChildProcess() {
    if (mPid > 0) {
        ::kill(mPid, SIGKILL);
        ::waitpid(mPid, nullptr, 0);
    }
    for (const int fd : {mIn, mOut, mErr}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void ChildProcess::write(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(mIn, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return;  // The child stopped reading; what it printed tells why.
        }
        done += static_cast<std::size_t>(n);
    }
}

bool ChildProcess::readSome(std::chrono::milliseconds timeout) {
    pollfd fds[2] = {{mOut, POLLIN, 0}, {mErr, POLLIN, 0}};
    const int ready = ::poll(fds, 2, static_cast<int>(timeout.count()));
    if (ready <= 0) {
        return false;
    }
    bool open = false;
    int* targets[2] = {&mOut, &mErr};
    std::string* sinks[2] = {&mResult.out, &mResult.err};
    for (int i = 0; i < 2; ++i) {
        if (*targets[i] < 0) {
            continue;
        }
        if (fds[i].revents != 0) {
            char buffer[4096];
            const ssize_t n = ::read(*targets[i], buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(*targets[i]);
                *targets[i] = -1;
                continue;
            }
        }
        open = true;
    }
    return open;
}

bool ChildProcess::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (mResult.out.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || (mOut < 0 && mErr < 0) || !readSome(left)) {
            return mResult.out.find(text) != std::string::npos;
        }
    }
    return true;
}

ChildProcess::Result ChildProcess::finish(std::chrono::milliseconds timeout) {
    if (mIn >= 0) {
        ::close(mIn);
        mIn = -1;
    }
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (mOut >= 0 || mErr >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(mPid, SIGKILL);
            break;
        }
        // Polling again after a stream closed keeps reading the other one.
        pollfd fds[2] = {{mOut, POLLIN, 0}, {mErr, POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left.count())) > 0) {
            (void)readSome(std::chrono::milliseconds(0));
        }
    }
    int status = 0;
    while (::waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
    }
    mPid = -1;
    mResult.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return mResult;
}
