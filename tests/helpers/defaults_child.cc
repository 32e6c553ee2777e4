// A process that uses a user-defaults store and then dies, for the tests of what a killed process
// leaves on disk.
//   defaults_child crash FILE KEY1 VALUE1 KEY2 VALUE2
//       opens the store, then raises SIGSEGV; the handler writes both texts through the crash-time
//       writer and kills the process with SIGKILL.
//   defaults_child loop FILE
//       opens the store and replaces one self-checking value in an endless loop, synchronising
//       now and then; writes "ready" to standard output once the first value is durable.
//   defaults_child emfile FILE KEY VALUE
//       takes every free file descriptor, opens the store, writes the text and synchronises; then
//       frees the descriptors and synchronises again. Writes both results ("false true") to
//       standard output.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/defaults/user_defaults.h"
#include "platform/dispatch/sdk_thread.h"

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

const char* text(bool value) { return value ? "true" : "false"; }

int emfile(const char* file, const char* key, const char* value) {
  // The sanitizers' dynamic-type check probes memory through a pipe the first time it meets a
  // type, and reports a false fault when no descriptor is left for it: let it meet the SDK's
  // thread type now.
  corvane::platform::startSdkThread("warm-up", [] {}).join();
  // A low limit keeps the number of descriptors to take small.
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 64);
  setrlimit(RLIMIT_NOFILE, &limit);
  std::vector<int> taken;
  for (int descriptor; (descriptor = open("/dev/null", O_RDONLY)) >= 0;)
    taken.push_back(descriptor);
  if (errno != EMFILE) return 4;

  std::unique_ptr<UserDefaults> defaults = UserDefaults::open(file);
  defaults->setString(key, value);
  bool whileExhausted = defaults->synchronize();
  for (int descriptor : taken) close(descriptor);
  bool afterwards = defaults->synchronize();
  std::printf("%s %s\n", text(whileExhausted), text(afterwards));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::strcmp(argv[1], "crash") == 0) return crash(argv[2], argv + 3);
  if (argc == 3 && std::strcmp(argv[1], "loop") == 0) return loop(argv[2]);
  if (argc == 5 && std::strcmp(argv[1], "emfile") == 0) return emfile(argv[2], argv[3], argv[4]);
  std::fputs("usage: defaults_child crash FILE K1 V1 K2 V2 | loop FILE | emfile FILE KEY VALUE\n",
             stderr);
  return 2;
}
