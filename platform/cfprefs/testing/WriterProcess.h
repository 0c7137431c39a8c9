#pragma once
// Runs cfprefs-writer as a child process on a given device root, for tests and benchmarks.
// The child is killed and reaped when the object goes away, also when a test fails early.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace cfprefs::testing {

class WriterProcess {
public:
    // Starts the writer with the arguments. With `interactive`, the child's standard input and
    // output are pipes reached through send() and receiveLine().
    WriterProcess(const std::string& executable, const std::string& deviceRoot, const std::vector<std::string>& args,
                  bool interactive = false) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "SIMDEVICE_ROOT=", 15) != 0) env.emplace_back(*e);
        env.push_back("SIMDEVICE_ROOT=" + deviceRoot);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        std::vector<std::string> argvStore{executable};
        argvStore.insert(argvStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argvStore) argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int toChild[2] = {-1, -1}, fromChild[2] = {-1, -1};
        if (interactive) {
            if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
                error_ = std::strerror(errno);
                posix_spawn_file_actions_destroy(&actions);
                return;
            }
            posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
            posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        }
        int rc = ::posix_spawn(&pid_, executable.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (interactive) {
            ::close(toChild[0]);
            ::close(fromChild[1]);
            in_ = toChild[1];
            out_ = ::fdopen(fromChild[0], "r");
        }
        if (rc != 0) {
            error_ = std::strerror(rc);
            pid_ = -1;
        }
    }
    ~WriterProcess() {
        closeInput();
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_) std::fclose(out_);
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    bool started() const { return pid_ > 0; }
    const std::string& error() const { return error_; }

    bool send(const std::string& line) {
        std::string l = line + "\n";
        return in_ >= 0 && ::write(in_, l.data(), l.size()) == static_cast<ssize_t>(l.size());
    }
    // One line of the child's output without the newline; empty at end of output.
    std::string receiveLine() {
        char buf[256];
        if (!out_ || !std::fgets(buf, sizeof buf, out_)) return {};
        std::string s(buf);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    void closeInput() {
        if (in_ >= 0) ::close(in_);
        in_ = -1;
    }
    // Waits for the child; its exit status, or -1 when it did not exit normally.
    int wait() {
        if (pid_ <= 0) return -1;
        int status = 0;
        pid_t r;
        do r = ::waitpid(pid_, &status, 0);
        while (r < 0 && errno == EINTR);
        pid_ = -1;
        return (r > 0 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    std::FILE* out_ = nullptr;
    std::string error_;
};

} // namespace cfprefs::testing
