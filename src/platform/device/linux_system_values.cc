/*
 * Answers sysctl-style queries on Linux. A fixed table maps each two-integer name to a reader that
 * produces the value's raw bytes: numbers in the host's native layout, texts with a terminating
 * NUL. Each query runs its reader afresh. An unknown name, or a reader that fails, gives -1 with
 * errno ENOENT; otherwise the bytes go to answerSysctl together with the caller's buffer and
 * length.
 */
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/system_values.h"
#include "platform/files/text_file.h"
#include "platform/platform.h"

namespace corvane::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A text value as the system reports it: its characters and a terminating NUL.
Bytes text(std::string_view value) {
  // The NUL counts toward the length, so "x86_64" takes 7 bytes.
  Bytes bytes(value.begin(), value.end());
  bytes.push_back(0);
  return bytes;
}

template <class Number>
Bytes number(Number value) {
  // Native byte order is used, and the width is whatever type the caller chose: int32_t for
  // counts, int64_t for sizes.
  Bytes bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

std::optional<utsname> systemNames() {
  utsname names{};
  if (uname(&names) != 0) return std::nullopt;
  return names;
}

std::optional<Bytes> firmwareProductName() {
  // The DMI product name serves PC firmware, and the device-tree model serves boards without DMI.
  // An empty first line moves on to the next path.
  for (const char* path :
       {"/sys/class/dmi/id/product_name", "/sys/firmware/devicetree/base/model"}) {
    if (auto name = text_file::firstLine(path); name && !name->empty()) return text(*name);
  }
  return std::nullopt;
}

std::optional<Bytes> physicalMemory() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return std::nullopt;
  // The product is taken in 64 bits: 4,194,304 pages of 4,096 bytes give 17,179,869,184. Two table
  // entries share this reader.
  return number(static_cast<int64_t>(pages) * pageSize);
}

std::optional<Bytes> processorCount() {
  long count = sysconf(_SC_NPROCESSORS_CONF);
  if (count <= 0) return std::nullopt;
  return number(static_cast<int32_t>(count));
}

std::optional<Bytes> cpuFrequencyHertz() {
  // The file holds kilohertz and covers cpu0 only; 3,600,000 becomes 3,600,000,000 Hz.
  auto kilohertz = text_file::firstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  if (!kilohertz) return std::nullopt;
  char* end = nullptr;
  long long value = std::strtoll(kilohertz->c_str(), &end, 10);
  if (end == kilohertz->c_str() || value <= 0) return std::nullopt;
  return number(static_cast<int64_t>(value) * 1000);
}

// The kernel release as one number, major * 65536 + minor * 256 + patch, as the kernel's own
// version code writes it.
std::optional<Bytes> kernelRevision() {
  std::optional<utsname> names = systemNames();
  unsigned major = 0, minor = 0, patch = 0;
  // At least a major and a minor number are needed, and the patch defaults to 0.
  // "5.15.0-91-generic" gives 5 × 65536 + 15 × 256 + 0 = 331520.
  if (!names || std::sscanf(names->release, "%u.%u.%u", &major, &minor, &patch) < 2) {
    return std::nullopt;
  }
  return number(
      static_cast<int32_t>((major << 16) + (std::min(minor, 255u) << 8) + std::min(patch, 255u)));
}

// The template takes a pointer to a utsname char array, so one reader serves each field. The text
// runs up to the field's NUL.
template <auto field>
std::optional<Bytes> systemName() {
  std::optional<utsname> names = systemNames();
  if (!names) return std::nullopt;
  return text((*names).*field);
}

std::optional<Bytes> kernelBanner() {
  // The whole first line of /proc/version is kept, banner and all.
  if (auto banner = text_file::firstLine("/proc/version")) return text(*banner);
  return std::nullopt;
}

struct Source {
  std::array<int, 2> name;
  std::optional<Bytes> (*read)();
};

// Each name vector this platform answers, with the Linux source of its value.
constexpr std::array<Source, 11> kSources{{
    {{6, 1}, systemName<&utsname::machine>},   // hw.machine
    {{6, 2}, firmwareProductName},             // hw.model
    {{6, 3}, processorCount},                  // hw.ncpu
    {{6, 5}, physicalMemory},                  // hw.physmem
    {{6, 15}, cpuFrequencyHertz},              // hw.cpufrequency
    {{6, 24}, physicalMemory},                 // hw.memsize
    {{1, 1}, systemName<&utsname::sysname>},   // kern.ostype
    {{1, 2}, systemName<&utsname::release>},   // kern.osrelease
    {{1, 3}, kernelRevision},                  // kern.osrevision
    {{1, 4}, kernelBanner},                    // kern.version
    {{1, 65}, systemName<&utsname::version>},  // kern.osversion
}};

class LinuxSystemValues final : public SystemValues {
 public:
  int sysctl(std::span<const int> name, std::uint8_t* buffer, std::size_t* length) override {
    auto source = std::ranges::find_if(kSources, [name](const Source& candidate) {
      // ranges::equal also compares lengths, so a name that is shorter or longer than two integers
      // matches no entry.
      return std::ranges::equal(candidate.name, name);
    });
    // A known name whose reader fails also reports ENOENT, just as an unknown one does.
    std::optional<Bytes> value = source != kSources.end() ? source->read() : std::nullopt;
    if (!value) {
      errno = ENOENT;
      return -1;
    }
    return answerSysctl(*value, buffer, length);
  }
};

}  // namespace

SystemValues& linuxSystemValues() {
  static LinuxSystemValues* instance = new LinuxSystemValues();
  return *instance;
}

SystemValues& Platform::systemValues() { return linuxSystemValues(); }

}  // namespace corvane::platform
