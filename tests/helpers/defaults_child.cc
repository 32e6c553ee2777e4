// A process that uses a user-defaults store and then dies, for the tests of what a killed process
// leaves on disk.
//   defaults_child crash FILE KEY1 VALUE1 KEY2 VALUE2
//       opens the store, then raises SIGSEGV; the handler writes both texts through the crash-time
//       writer and kills the process with SIGKILL.
//   defaults_child loop FILE
//       opens the store and replaces one self-checking value in an endless loop, synchronising
//       now and then; writes "ready" to standard output once the first value is durable.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/defaults/user_defaults.h"

namespace {

using corvane::platform::CrashTimeWriter;
using corvane::platform::UserDefaults;

const CrashTimeWriter* crashWriter = nullptr;
char** crashTexts = nullptr;

void onFault(int) {
  const CrashTimeWriter::Entry entries[] = {{crashTexts[0], crashTexts[1]},
                                            {crashTexts[2], crashTexts[3]}};
  crashWriter->write(entries);
  kill(getpid(), SIGKILL);
}

int crash(const char* file, char** texts) {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::open(file);
  crashWriter = &defaults->crashTimeWriter();
  crashTexts = texts;
  struct sigaction action {};
  action.sa_handler = onFault;
  sigaction(SIGSEGV, &action, nullptr);
  raise(SIGSEGV);
  return 3;  // not reached: the handler kills the process
}

// A value whose every part names the same round, so a torn or mixed value shows.
std::string payload(long round) {
  std::string part = std::to_string(round) + ";";
  std::string value;
  while (value.size() < 200000) value += part;
  return value;
}

int loop(const char* file) {
  std::unique_ptr<UserDefaults> defaults = UserDefaults::open(file);
  for (long round = 0;; ++round) {
    defaults->setData("payload", payload(round));
    defaults->setString("round", std::to_string(round));
    if (round % 4 == 0) defaults->synchronize();
    if (round == 0) {
      std::fputs("ready\n", stdout);
      std::fflush(stdout);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::strcmp(argv[1], "crash") == 0) return crash(argv[2], argv + 3);
  if (argc == 3 && std::strcmp(argv[1], "loop") == 0) return loop(argv[2]);
  std::fputs("usage: defaults_child crash FILE K1 V1 K2 V2 | loop FILE\n", stderr);
  return 2;
}
