/*
 * Precomputes the crash file's path, the temporary path and the directory path into fixed buffers
 * at construction, so a write needs no allocation. A write streams the defaults format into a file
 * descriptor through atomic_file::replace, recording every entry as text.
 */
#include "platform/defaults/crash_time_writer.h"

#include <string>

#include "platform/defaults/defaults_format.h"
#include "platform/files/atomic_file.h"

namespace corvane::platform {
namespace {

bool copyPath(const std::string& path, std::array<char, PATH_MAX>& buffer) {
  // The path must fit together with its terminating NUL; with a PATH_MAX of 4096, at most 4095
  // characters fit.
  if (path.size() >= buffer.size()) return false;
  path.copy(buffer.data(), path.size());
  buffer[path.size()] = '\0';
  return true;
}

// Writes straight to the file descriptor and remembers the first failure.
struct DescriptorSink {
  int descriptor;
  bool ok = true;
  // Once a write has failed, the later ones are not attempted, and `ok` stays false.
  void put(std::string_view bytes) noexcept { ok = ok && atomic_file::writeAll(descriptor, bytes); }
};

}  // namespace

CrashTimeWriter::CrashTimeWriter(const std::filesystem::path& crashFile) {
  std::filesystem::path directory = crashFile.parent_path();
  // Any path that is too long leaves the writer unusable, and every later write returns false.
  usable_ = copyPath(crashFile.string(), file_) &&
            copyPath(atomic_file::temporaryPath(crashFile).string(), temporary_) &&
            copyPath(directory.empty() ? std::string(".") : directory.string(), directory_);
}

bool CrashTimeWriter::write(std::span<const Entry> entries) const noexcept {
  if (!usable_) return false;
  atomic_file::Paths paths{file_.data(), temporary_.data(), directory_.data()};
  return atomic_file::replace(paths, [entries](int descriptor) {
    DescriptorSink sink{descriptor};
    defaults_format::Encoder encoder(sink);
    for (const Entry& entry : entries) {
      // Every entry is stored as text, whatever its bytes are.
      encoder.record(defaults_format::Kind::kText, entry.key, entry.value);
    }
    encoder.finish();
    // False when any write to the descriptor failed.
    return sink.ok;
  });
}

}  // namespace corvane::platform
