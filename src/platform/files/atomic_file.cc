/*
 * Implements the replacement steps as bare POSIX calls on prepared C strings. beginReplace opens
 * the private temporary file, the caller writes through that descriptor, and commitReplace
 * flushes, closes, renames and then flushes the directory. replace(path) builds the Paths strings
 * and passes writeAll as the writer. read collects a whole file in 64 KiB chunks.
 */
#include "platform/files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvane::platform::atomic_file {
namespace {

Error posixError(int code) { return Error("NSPOSIXErrorDomain", code, std::strerror(code)); }

}  // namespace

int beginReplace(const Paths& paths) noexcept {
  int descriptor = open(paths.temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (descriptor < 0) return -1;
  // A temporary file left by an earlier run keeps its mode through O_CREAT: make it private.
  if (fchmod(descriptor, 0600) != 0) {
    close(descriptor);
    unlink(paths.temporary);
    return -1;
  }
  return descriptor;
}

bool commitReplace(int descriptor, bool contentWritten, const Paths& paths) noexcept {
  // When the content was not fully written, fsync is skipped and flushed stays false, so a partial
  // temporary file is never renamed over the target. The descriptor is closed either way.
  bool flushed = contentWritten && fsync(descriptor) == 0;
  bool closed = close(descriptor) == 0;  // never retried: Linux releases it even on EINTR
  if (!flushed || !closed || rename(paths.temporary, paths.file) != 0) {
    unlink(paths.temporary);
    return false;
  }
  // The rename itself is durable only once the directory is flushed.
  int directory = open(paths.directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // By this point the rename has happened and the target holds the new content. False here only
  // means the change may not survive a power cut.
  if (directory < 0) return false;
  bool durable = fsync(directory) == 0;
  close(directory);
  return durable;
}

bool writeAll(int descriptor, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as a failure, so the loop cannot spin without making progress.
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool replace(const std::filesystem::path& file, std::string_view content) {
  const std::string target = file.string();
  const std::string temporary = temporaryPath(file).string();
  std::filesystem::path parent = file.parent_path();
  // A bare file name has an empty parent, so its directory is the working one, ".", which
  // commitReplace opens for the directory flush.
  const std::string directory = parent.empty() ? std::string(".") : parent.string();
  return replace(Paths{target.c_str(), temporary.c_str(), directory.c_str()},
                 [content](int descriptor) { return writeAll(descriptor, content); });
}

std::filesystem::path temporaryPath(const std::filesystem::path& file) {
  return std::filesystem::path(file) += ".tmp";
}

Result<std::string> read(const std::filesystem::path& file) {
  int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return posixError(errno);
  std::string content;
  char buffer[65536];
  while (true) {
    ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      int code = errno;
      close(descriptor);
      return posixError(code);
    }
    if (count == 0) break;
    content.append(buffer, static_cast<size_t>(count));
  }
  close(descriptor);
  return content;
}

}  // namespace corvane::platform::atomic_file
