#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace corvane::test {

// A helper program of tests/helpers/, built beside the test program, running as a process of its
// own; the test reads its standard output.
class ChildProcess {
 public:
  ChildProcess(const std::string& helper, std::vector<std::string> arguments) {
    int pipeEnds[2];
    EXPECT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    std::string program = besideTestProgram(helper);
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ), 0)
        << program;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    output_ = pipeEnds[0];
  }
  ~ChildProcess() {
    close(output_);
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      wait();
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The child's standard output up to the next line break, or to its end.
  std::string readLine() {
    std::string line;
    char c;
    while (read(output_, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
  }

  // Waits for the child to end: the signal that ended it, or 0 when it exited.
  int wait() {
    waited_ = true;
    if (waitpid(pid_, &status_, 0) != pid_) return -1;
    return WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
  }
  // The exit status once wait() has found the child exited.
  int exitStatus() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

  void kill() { ::kill(pid_, SIGKILL); }

 private:
  static std::string besideTestProgram(const std::string& helper) {
    std::vector<char> self(4096);
    ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    std::filesystem::path program(std::string(self.data(), length > 0 ? length : 0));
    return (program.parent_path() / helper).string();
  }

  pid_t pid_ = -1;
  int output_ = -1;
  int status_ = 0;
  bool waited_ = false;
};

}  // namespace corvane::test
