#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

// Whole-file replacement that survives a process killed at any moment, or a power cut once the
// call has returned: the content goes to a temporary file beside the target, is flushed, and is
// renamed over the target, and the directory is flushed too. A reader sees the old content or the
// new one, never a mix. Files are created private to the user (0600).
namespace corvane::platform::atomic_file {

// Paths prepared in advance, so that a replacement can run where nothing may be allocated.
struct Paths {
  const char* file;
  const char* temporary;
  const char* directory;
};

// The steps of a replacement. They only call open, write, fsync, fchmod, close, rename and unlink,
// which are async-signal-safe.
int beginReplace(const Paths& paths) noexcept;
bool commitReplace(int descriptor, bool contentWritten, const Paths& paths) noexcept;
// Writes every byte, going on after partial writes and interruptions.
bool writeAll(int descriptor, std::string_view bytes) noexcept;

// Replaces the file with what `writeContent(descriptor)` writes; it reports success as a bool.
// False, with the target untouched, when any step fails.
template <class WriteContent>
bool replace(const Paths& paths, WriteContent&& writeContent) noexcept {
  int descriptor = beginReplace(paths);
  if (descriptor < 0) return false;
  return commitReplace(descriptor, writeContent(descriptor), paths);
}

// Replaces the file with the content, through the temporary file of temporaryPath(file).
bool replace(const std::filesystem::path& file, std::string_view content);

// Where a replacement of the file writes before the rename: the file's name plus ".tmp". A
// process killed between the two leaves it behind.
std::filesystem::path temporaryPath(const std::filesystem::path& file);

// The whole content of a file; the error's code is the errno of the failure (ENOENT: no file).
Result<std::string> read(const std::filesystem::path& file);

}  // namespace corvane::platform::atomic_file
