#pragma once

#include <limits.h>

#include <array>
#include <filesystem>
#include <span>
#include <string_view>

namespace corvane::platform {

// Stores a few texts from inside a signal handler, where only async-signal-safe calls may run.
// Its paths are computed when the store opens; a write only opens, writes, flushes, closes and
// renames files, allocating nothing and taking no lock. The texts land in a file of their own
// beside the store's, which the store merges into its values the next time it opens (they win
// over the values the file held). Meant for a process that is about to end: the running store
// does not see them.
class CrashTimeWriter {
 public:
  struct Entry {
    std::string_view key;
    std::string_view value;
  };

  // `crashFile` is where the texts go; its directory must exist when `write` runs.
  explicit CrashTimeWriter(const std::filesystem::path& crashFile);

  // Durable on disk once it returns true. Replaces whatever an earlier call wrote.
  bool write(std::span<const Entry> entries) const noexcept;

 private:
  using PathBuffer = std::array<char, PATH_MAX>;

  PathBuffer file_{};
  PathBuffer temporary_{};
  PathBuffer directory_{};
  bool usable_ = false;
};

}  // namespace corvane::platform
