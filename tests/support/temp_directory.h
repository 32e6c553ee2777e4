#pragma once

#include <linux/magic.h>
#include <stdlib.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace corvane::test {

// A fresh directory, removed with everything in it when the object goes away.
class TempDirectory {
 public:
  // Under the system's temporary directory.
  TempDirectory() : TempDirectory(std::filesystem::temp_directory_path()) {}
  explicit TempDirectory(const std::filesystem::path& parent) {
    std::string pattern = (parent / "corvane-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // A RAM-backed directory to hold temporary directories (where syncing a file to disk costs
  // nothing) when the machine has one; the system's temporary directory otherwise.
  static std::filesystem::path ramBackedParent() {
    const char* shared = "/dev/shm";
    struct statfs system {};
    if (statfs(shared, &system) == 0 && system.f_type == TMPFS_MAGIC &&
        access(shared, W_OK | X_OK) == 0) {
      return shared;
    }
    return std::filesystem::temp_directory_path();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace corvane::test
