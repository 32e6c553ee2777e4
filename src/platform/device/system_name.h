#pragma once

#include <array>

namespace corvane::platform {

// The system name record as uname fills it: each field a fixed, NUL-padded character array.
struct SystemNameRecord {
  std::array<char, 256> sysname{};
  std::array<char, 256> nodename{};
  std::array<char, 256> release{};
  std::array<char, 256> version{};
  std::array<char, 256> machine{};
};

class SystemName {
 public:
  virtual ~SystemName() = default;

  // The record of the running system; every field stays zero-filled when the call fails.
  virtual SystemNameRecord read() = 0;
};

// The Linux record: uname.
SystemName& linuxSystemName();

}  // namespace corvane::platform
