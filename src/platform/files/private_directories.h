#pragma once

#include <filesystem>

namespace corvane::platform {

// Creates the directory and each missing directory above it with mode 0700 from the start, so
// no level is ever open to others, whatever the process's umask. Levels that exist are left as
// they are. True when the directory exists at the end.
bool createPrivateDirectories(const std::filesystem::path& directory);

}  // namespace corvane::platform
