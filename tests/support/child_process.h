#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace corvane::test {

// A helper program built beside the test program.
inline std::string helperProgram(const std::string& name) {
  std::vector<char> self(4096);
  ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  std::filesystem::path program(std::string(self.data(), length > 0 ? length : 0));
  return (program.parent_path() / name).string();
}

// A running helper whose standard output the test reads. `environment` adds to (or replaces
// entries of) the test's own environment.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, std::vector<std::string> arguments,
               const std::map<std::string, std::string>& environment = {}) {
    int pipeEnds[2];
    EXPECT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    std::string path = program;
    std::vector<char*> argv{path.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      std::string variable = *entry;
      if (!environment.contains(variable.substr(0, variable.find('=')))) {
        variables.push_back(variable);
      }
    }
    for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    EXPECT_EQ(posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), envp.data()), 0)
        << path;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    output_ = pipeEnds[0];
  }
  ~ChildProcess() { close(output_); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The child's standard output up to the first line break, or to its end.
  std::string readLine() {
    std::string line;
    char c;
    while (read(output_, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
  }

  // Waits for the child to end; the signal that ended it, or 0.
  int wait() {
    int status = waitStatus();
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }

  // Waits for the child to end; how it ended, as waitpid tells (WIFEXITED, WEXITSTATUS, ...).
  int waitStatus() {
    int status = 0;
    waitpid(pid_, &status, 0);
    return status;
  }

  void kill() { ::kill(pid_, SIGKILL); }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
};

}  // namespace corvane::test
