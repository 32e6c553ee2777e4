#include "core/crash/crash_handlers.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "core/crash/crash_log.h"
#include "core/crash/crash_report.h"
#include "platform/defaults/crash_time_writer.h"
#include "platform/defaults/user_defaults.h"
#include "platform/platform.h"

namespace corvane::core::crash_handlers {
namespace {

constexpr std::array<int, 5> kSignals = {SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS};

// Large enough for the handler even in sanitizer builds; the pages are only touched when used.
constexpr size_t kAlternateStackSize = 256 * 1024;

// A signal's report, made before any signal can arrive: the handler may not allocate.
struct PreparedReport {
  int signalNumber = 0;
  std::array<char, 32> text{};
  std::array<char, 33> hash{};
};

// Written once, before the first handler is installed; only read afterwards.
std::array<PreparedReport, kSignals.size()> preparedReports;

// Where a signal's report goes: the crash-time writer of the user defaults in force at the last
// install(). Never freed, since a handler on another thread may be using it.
std::atomic<const platform::CrashTimeWriter*> reportWriter{nullptr};

// Set once an uncaught exception's report is kept: the abort that follows must not replace it.
std::atomic<bool> exceptionReportKept{false};

// The thread writing a signal's report; a second thread that faults meanwhile waits for the end.
std::atomic<pid_t> reportingThread{0};

static_assert(std::atomic<const platform::CrashTimeWriter*>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<pid_t>::is_always_lock_free);

// The state only install() and restoreForTesting() touch.
struct InstallState {
  std::mutex mutex;
  bool prepared = false;
  std::filesystem::path writerFile;  // the user-defaults file reportWriter belongs to
  std::optional<std::terminate_handler> terminateBefore;
  std::array<struct sigaction, kSignals.size()> actionsBefore{};
};

InstallState& installState() {
  static InstallState* state = new InstallState();  // used until exit
  return *state;
}

void copyText(std::string_view text, char* buffer, size_t size) {
  size_t length = std::min(text.size(), size - 1);
  text.copy(buffer, length);
  buffer[length] = '\0';
}

void prepareReports() {
  for (size_t i = 0; i < kSignals.size(); ++i) {
    crash_report::Report report = crash_report::signalReport(kSignals[i]);
    PreparedReport& prepared = preparedReports[i];
    copyText(report.text, prepared.text.data(), prepared.text.size());
    copyText(report.hash, prepared.hash.data(), prepared.hash.size());
    prepared.signalNumber = kSignals[i];
  }
}

void publishWriter(InstallState& state) {
  platform::UserDefaults& defaults = platform::current().userDefaults();
  if (reportWriter.load(std::memory_order_acquire) != nullptr &&
      state.writerFile == defaults.file()) {
    return;
  }
  state.writerFile = defaults.file();
  reportWriter.store(new platform::CrashTimeWriter(defaults.crashTimeWriter()),
                     std::memory_order_release);
}

// The memory of one thread's alternate signal stack, below a guard page that turns an overflow of
// the handler itself into a fault instead of a write into other memory.
class AlternateStack {
 public:
  AlternateStack() {
    long page = sysconf(_SC_PAGESIZE);
    pageSize_ = page > 0 ? static_cast<size_t>(page) : 4096;
    void* memory = mmap(nullptr, pageSize_ + kAlternateStackSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    mprotect(memory, pageSize_, PROT_NONE);
    memory_ = static_cast<char*>(memory);
  }

  ~AlternateStack() {
    if (memory_ == nullptr) return;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == base()) {
      stack_t disabled{};
      disabled.ss_flags = SS_DISABLE;
      sigaltstack(&disabled, nullptr);
    }
    munmap(memory_, pageSize_ + kAlternateStackSize);
  }

  AlternateStack(const AlternateStack&) = delete;
  AlternateStack& operator=(const AlternateStack&) = delete;

  bool usable() const { return memory_ != nullptr; }
  void* base() const { return memory_ + pageSize_; }

 private:
  size_t pageSize_ = 0;
  char* memory_ = nullptr;
};

// Each thread that runs install() gets at most one stack of ours, whatever the number of calls.
void ensureAlternateStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 &&
      current.ss_size >= kAlternateStackSize) {
    return;  // ours from an earlier call, or the host's own
  }
  thread_local std::unique_ptr<AlternateStack> ownStack;
  if (!ownStack) ownStack = std::make_unique<AlternateStack>();
  if (!ownStack->usable()) return;
  stack_t stack{};
  stack.ss_sp = ownStack->base();
  stack.ss_size = kAlternateStackSize;
  sigaltstack(&stack, nullptr);
}

// Only async-signal-safe calls from here on.
void onSignal(int signalNumber) {
  int savedErrno = errno;
  const PreparedReport* prepared = nullptr;
  for (const PreparedReport& report : preparedReports) {
    if (report.signalNumber == signalNumber) prepared = &report;
  }
  bool keepException = signalNumber == SIGABRT && exceptionReportKept.load();
  pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
  pid_t writing = 0;
  if (!reportingThread.compare_exchange_strong(writing, self) && writing != self) {
    // Another thread is writing its report and will end the process.
    for (;;) pause();
  }
  const platform::CrashTimeWriter* writer = reportWriter.load(std::memory_order_acquire);
  if (prepared != nullptr && writer != nullptr && !keepException && writing == 0) {
    const platform::CrashTimeWriter::Entry entries[] = {
        {crash_report::kReportKey, prepared->text.data()},
        {crash_report::kHashKey, prepared->hash.data()},
    };
    writer->write(entries);
  }
  // End the process as the signal would have without us: a fault returns to its instruction and
  // faults again, and a raised signal is delivered once this handler returns.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signalNumber, &fallback, nullptr);
  raise(signalNumber);
  errno = savedErrno;
}

[[noreturn]] void onTerminate() {
  if (std::optional<std::string> description = crash_report::describeCurrentException()) {
    crash_report::Report report =
        crash_report::exceptionReport(*description, crash_report::currentCallStack());
    crash_log::save(report.text, report.hash);
    exceptionReportKept.store(true);
  }
  std::abort();
}

}  // namespace

void install() {
  InstallState& state = installState();
  std::lock_guard lock(state.mutex);
  if (!state.prepared) {
    prepareReports();
    state.prepared = true;
  }
  publishWriter(state);
  ensureAlternateStack();

  std::terminate_handler before = std::set_terminate(onTerminate);
  if (!state.terminateBefore) {
    state.terminateBefore = before;
    for (size_t i = 0; i < kSignals.size(); ++i) {
      sigaction(kSignals[i], nullptr, &state.actionsBefore[i]);
    }
  }
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK;
  for (int signalNumber : kSignals) sigaction(signalNumber, &action, nullptr);
}

void restoreForTesting() {
  InstallState& state = installState();
  std::lock_guard lock(state.mutex);
  if (!state.terminateBefore) return;
  std::set_terminate(*state.terminateBefore);
  for (size_t i = 0; i < kSignals.size(); ++i) {
    sigaction(kSignals[i], &state.actionsBefore[i], nullptr);
  }
  state.terminateBefore.reset();
  exceptionReportKept.store(false);
}

}  // namespace corvane::core::crash_handlers
