#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Small text files the system keeps about itself (os-release, sysfs attributes).
namespace corvane::platform::text_file {

// The first line without its line break and without anything from a NUL on (device-tree
// properties end in one); absent when the file cannot be read or is empty.
std::optional<std::string> firstLine(const std::filesystem::path& path);

}  // namespace corvane::platform::text_file
