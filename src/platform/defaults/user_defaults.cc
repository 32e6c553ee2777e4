#include "platform/defaults/user_defaults.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/dispatch/sdk_thread.h"
#include "platform/files/atomic_file.h"

namespace corvane::platform {
namespace {

using defaults_format::Kind;
using defaults_format::StoredValue;
using defaults_format::Values;

std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix) {
  std::filesystem::path result = file;
  result += suffix;
  return result;
}

// Moves a file that cannot be used out of the way without overwriting an earlier one.
void keepAside(const std::filesystem::path& file) {
  std::error_code error;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string suffix = attempt == 0 ? ".damaged" : ".damaged." + std::to_string(attempt);
    std::filesystem::path aside = withSuffix(file, suffix);
    if (std::filesystem::exists(aside, error)) continue;
    std::filesystem::rename(file, aside, error);
    return;
  }
}

// Creates a missing directory private to the user; an existing one is left as it is.
void createPrivateDirectory(const std::filesystem::path& directory) {
  std::error_code error;
  if (directory.empty() || std::filesystem::exists(directory, error)) return;
  std::filesystem::create_directories(directory, error);
  chmod(directory.c_str(), 0700);
}

// The values of a store file: empty when there is none, absent when it cannot be used.
std::optional<Values> readValues(const std::filesystem::path& file) {
  Result<std::string> content = atomic_file::read(file);
  if (!content) {
    if (content.error().code() == ENOENT) return Values{};
    return std::nullopt;
  }
  return defaults_format::decode(content.value());
}

}  // namespace

std::unique_ptr<UserDefaults> UserDefaults::open(const std::filesystem::path& file) {
  std::unique_ptr<UserDefaults> defaults(new UserDefaults(file));
  defaults->load();
  defaults->mergeCrashTimeWrites();
  return defaults;
}

UserDefaults::UserDefaults(std::filesystem::path file)
    : file_(std::move(file)),
      crashFile_(withSuffix(file_, ".crash")),
      crashTimeWriter_(crashFile_) {}

UserDefaults::~UserDefaults() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (writer_.joinable()) writer_.join();
  persist();
}

void UserDefaults::load() {
  createPrivateDirectory(file_.parent_path());
  std::optional<Values> values = readValues(file_);
  if (!values) keepAside(file_);
  std::lock_guard lock(mutex_);
  values_ = std::move(values).value_or(Values{});
}

void UserDefaults::mergeCrashTimeWrites() {
  std::optional<Values> crashValues = readValues(crashFile_);
  if (!crashValues) {
    keepAside(crashFile_);
    return;
  }
  if (crashValues->empty()) return;
  {
    std::lock_guard lock(mutex_);
    for (auto& [key, value] : *crashValues) values_.insert_or_assign(key, std::move(value));
    crashFileMerged_ = true;
    ++changes_;
  }
  persist();
}

std::optional<std::string> UserDefaults::read(std::string_view key, Kind kind) const {
  std::lock_guard lock(mutex_);
  auto found = values_.find(key);
  if (found == values_.end() || found->second.kind != kind) return std::nullopt;
  return found->second.bytes;
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
  return read(key, Kind::kText);
}

std::optional<std::string> UserDefaults::data(std::string_view key) const {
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
    if (value) {
      values_.insert_or_assign(std::string(key), std::move(*value));
    } else if (auto found = values_.find(key); found != values_.end()) {
      values_.erase(found);
    } else {
      return;
    }
    ++changes_;
    if (!writer_.joinable() && !stopping_)
      writer_ = startSdkThread("defaults", [this] { writerLoop(); });
  }
  changed_.notify_one();
}

bool UserDefaults::synchronize() { return persist(); }

bool UserDefaults::persist() {
  std::lock_guard persistLock(persistMutex_);
  std::string content;
  uint64_t changes = 0;
  {
    std::lock_guard lock(mutex_);
    if (durableChanges_ == changes_) return true;
    changes = changes_;
    attemptedChanges_ = changes;
    content = defaults_format::encode(values_);
  }
  if (!atomic_file::replace(file_, content)) return false;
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
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || attemptedChanges_ != changes_; });
    if (stopping_) return;
    lock.unlock();
    persist();
    lock.lock();
  }
}

}  // namespace corvane::platform
