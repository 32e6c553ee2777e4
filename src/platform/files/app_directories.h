#pragma once

#include <filesystem>

namespace corvane::platform {

// The app's private directories. Both exist (created 0700) when returned, unless something that
// is not a directory stands in the way: it is left untouched, and nothing can be made below.
class AppDirectories {
 public:
  virtual ~AppDirectories() = default;

  // Where the app keeps its documents (the event store lives here).
  virtual std::filesystem::path documents() = 0;
  // Where the app keeps its private data (user defaults, keychain).
  virtual std::filesystem::path data() = 0;
};

// The Linux directories: $XDG_DATA_HOME (or ~/.local/share) / <bundle identifier> / Documents
// and / Library.
AppDirectories& linuxAppDirectories();

}  // namespace corvane::platform
