#include "platform/defaults/user_defaults.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/dispatch/sdk_thread.h"
#include "platform/files/damaged_file.h"
#include "platform/files/private_directories.h"

namespace corvane::platform {
namespace {

using defaults_format::Kind;
using defaults_format::StoredValue;
using defaults_format::Values;

void apply(Values& values, std::string_view key, std::optional<StoredValue> value) {
  if (value) {
    values.insert_or_assign(std::string(key), std::move(*value));
  } else if (auto found = values.find(key); found != values.end()) {
    values.erase(found);
  }
}

}  // namespace

std::unique_ptr<UserDefaults> UserDefaults::open(const std::filesystem::path& file) {
  return open(file, FileAccess{});
}

std::unique_ptr<UserDefaults> UserDefaults::open(const std::filesystem::path& file,
                                                 FileAccess access) {
  std::unique_ptr<UserDefaults> defaults(new UserDefaults(file, std::move(access)));
  createPrivateDirectories(file.parent_path());
  defaults->loadIfNeeded();
  return defaults;
}

UserDefaults::UserDefaults(std::filesystem::path file, FileAccess access)
    : file_(std::move(file)),
      crashFile_(std::filesystem::path(file_) += ".crash"),
      crashTimeWriter_(crashFile_),
      access_(std::move(access)) {}

UserDefaults::~UserDefaults() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (writer_.joinable()) writer_.join();
  persist();
}

// The values of a store file: empty when there is none, and when its bytes do not decode (the file
// is then kept aside); absent when it could not be read this time.
std::optional<Values> UserDefaults::readStoreFile(const std::filesystem::path& file) {
  Result<std::string> content = access_.read(file);
  if (!content) {
    if (content.error().code() == ENOENT) return Values{};
    return std::nullopt;
  }
  std::optional<Values> values = defaults_format::decode(content.value());
  if (values) return values;
  keepDamagedFileAside(file);
  return Values{};
}

// A process killed between the crash-time writer's flush and its rename leaves the texts, whole
// and checksummed, in the writer's temporary file. They become the crash file when they are newer
// than the one there (if any); a leftover that is cut short, or older, is dropped. One that cannot
// be read for now stays for the next opening.
void UserDefaults::takeUpCrashLeftover() {
  const std::filesystem::path leftover = atomic_file::temporaryPath(crashFile_);
  Result<std::string> content = access_.read(leftover);
  if (!content) return;
  std::error_code error;
  auto written = std::filesystem::last_write_time(leftover, error);
  if (error) return;
  auto crashWritten = std::filesystem::last_write_time(crashFile_, error);
  bool newer = error || written >= crashWritten;
  if (newer && defaults_format::decode(content.value())) {
    std::filesystem::rename(leftover, crashFile_, error);
    return;
  }
  std::filesystem::remove(leftover, error);
}

bool UserDefaults::loadLocked() {
  if (loaded_) return true;
  std::optional<Values> values = readStoreFile(file_);
  if (!values) return false;
  takeUpCrashLeftover();
  std::optional<Values> crashValues = readStoreFile(crashFile_);
  if (!crashValues) return false;
  std::lock_guard lock(mutex_);
  // Texts of the crash-time writer win over the file's, and what was written since the store
  // opened wins over both.
  for (auto& [key, value] : *crashValues) values->insert_or_assign(key, std::move(value));
  for (auto& [key, value] : unloadedWrites_) apply(*values, key, std::move(value));
  unloadedWrites_.clear();
  values_ = std::move(*values);
  if (!crashValues->empty()) {
    crashFileMerged_ = true;
    ++changes_;
  }
  loaded_ = true;
  return true;
}

void UserDefaults::loadIfNeeded() {
  if (loaded_) return;
  std::lock_guard persistLock(persistMutex_);
  // Texts merged from the crash file become durable at once, and the crash file goes.
  if (loadLocked()) persistLocked();
}

std::optional<std::string> UserDefaults::read(std::string_view key, Kind kind) {
  loadIfNeeded();
  std::lock_guard lock(mutex_);
  auto found = values_.find(key);
  if (found == values_.end() || found->second.kind != kind) return std::nullopt;
  return found->second.bytes;
}

std::optional<std::string> UserDefaults::string(std::string_view key) {
  return read(key, Kind::kText);
}

std::optional<std::string> UserDefaults::data(std::string_view key) {
  return read(key, Kind::kData);
}

void UserDefaults::setString(std::string_view key, std::string value) {
  store(key, StoredValue{Kind::kText, std::move(value)});
}

void UserDefaults::setData(std::string_view key, std::string bytes) {
  store(key, StoredValue{Kind::kData, std::move(bytes)});
}

void UserDefaults::removeObject(std::string_view key) { store(key, std::nullopt); }

void UserDefaults::store(std::string_view key, std::optional<StoredValue> value) {
  {
    std::lock_guard lock(mutex_);
    if (!loaded_) {
      // The file's values are not known yet: the write is kept to go over them once they are.
      unloadedWrites_.insert_or_assign(std::string(key), value);
    } else if (!value && !values_.contains(key)) {
      return;
    }
    apply(values_, key, std::move(value));
    ++changes_;
    if (!writer_.joinable() && !stopping_)
      writer_ = startSdkThread("defaults", [this] { writerLoop(); });
  }
  changed_.notify_one();
}

bool UserDefaults::synchronize() { return persist(); }

bool UserDefaults::persist() {
  std::lock_guard persistLock(persistMutex_);
  return persistLocked();
}

bool UserDefaults::persistLocked() {
  // A file that could not be read is never replaced: its values would be lost.
  if (!loadLocked()) return false;
  std::string content;
  uint64_t changes = 0;
  {
    std::lock_guard lock(mutex_);
    if (durableChanges_ == changes_) return true;
    changes = changes_;
    attemptedChanges_ = changes;
    content = defaults_format::encode(values_);
  }
  if (!access_.replace(file_, content)) return false;
  bool removeCrashFile = false;
  {
    std::lock_guard lock(mutex_);
    durableChanges_ = changes;
    removeCrashFile = std::exchange(crashFileMerged_, false);
  }
  if (removeCrashFile) {
    std::error_code ignored;
    std::filesystem::remove(crashFile_, ignored);
  }
  return true;
}

void UserDefaults::writerLoop() {
  std::unique_lock lock(mutex_);
  std::chrono::milliseconds retryDelay = access_.firstRetryDelay;
  bool retry = false;
  while (true) {
    changed_.wait(lock, [&] { return stopping_ || retry || attemptedChanges_ != changes_; });
    if (stopping_) return;
    lock.unlock();
    bool written = persist();
    lock.lock();
    retry = false;
    if (written) {
      retryDelay = access_.firstRetryDelay;
      continue;
    }
    // A failed write (a full disk, a file that cannot be read yet) is tried again after a pause,
    // also when nothing changes meanwhile; changes made during the pause go with it.
    changed_.wait_for(lock, retryDelay,
                      [this] { return stopping_ || durableChanges_ == changes_; });
    retryDelay = std::min(retryDelay * 2, access_.longestRetryDelay);
    retry = durableChanges_ != changes_;
  }
}

}  // namespace corvane::platform
