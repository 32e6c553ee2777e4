#pragma once

#include <filesystem>
#include <span>
#include <string_view>

namespace corvane::platform {

// Moves a file whose content cannot be used out of the way, to its name + ".damaged" or, when
// that is taken, ".damaged.1", ".damaged.2"... so that an earlier one is never overwritten. Each
// companion file (the name + one of the suffixes, such as a database's journal) that exists moves
// with it, to the new name + the same suffix, so the two stay a pair. False when the file could
// not be moved.
bool keepDamagedFileAside(const std::filesystem::path& file,
                          std::span<const std::string_view> companionSuffixes = {});

}  // namespace corvane::platform
