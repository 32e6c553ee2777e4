#pragma once

#include <sys/types.h>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::platform {

// The whole content of a file. Absent with errno ENOENT when there is no such file, absent with
// another errno when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Replaces the file's content atomically: a reader sees the old content or the new, never a part,
// even after a crash. The file gets the given mode. False (errno telling why) when it could not be
// written; the old content then stays.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view content, mode_t mode);

}  // namespace corvane::platform
