#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace corvane::platform {

// System values named by a two-number vector, read the way the system-control call reads them.
class SystemValues {
 public:
  virtual ~SystemValues() = default;

  // With no buffer, stores the value's length in bytes in *length. With a buffer of *length
  // bytes, copies the value into it and stores the number of bytes copied. A text value counts
  // its terminating NUL. Returns 0 on success and -1 (with errno set) for an unknown name, an
  // unreadable source or a buffer too small for the value.
  virtual int sysctl(std::span<const int> name, std::uint8_t* buffer, std::size_t* length) = 0;
};

// Answers one sysctl call for a value that is known: the length query, or the copy into a buffer
// large enough for it.
int answerSysctl(std::span<const std::uint8_t> value, std::uint8_t* buffer, std::size_t* length);

// The Linux values: the firmware's product name as the machine model, the physical memory, the
// processor count and frequency, and the kernel's type, release and version.
SystemValues& linuxSystemValues();

}  // namespace corvane::platform
