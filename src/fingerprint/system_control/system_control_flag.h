#pragma once

#include <array>
#include <cstddef>

namespace corvane::fingerprint {

// The system values the fingerprint can read, each named by a two-number system-control vector.
enum class SystemControlFlag {
  kHwModel,
  kHwMachine,
  kHwMemsize,
  kHwNcpu,
  kHwCpuFrequency,
  kHwPhysmem,
  kKernOsrevision,
  kKernOstype,
  kKernOsrelease,
  kKernOsversion,
  kKernVersion,
};

using SystemControlName = std::array<int, 2>;

// The name vector of each flag, indexed by the flag.
inline constexpr std::array<SystemControlName, 11> sysctlFlags{{
    {6, 2},   // hw.model
    {6, 1},   // hw.machine
    {6, 24},  // hw.memsize
    {6, 3},   // hw.ncpu
    {6, 15},  // hw.cpufrequency
    {6, 5},   // hw.physmem
    {1, 3},   // kern.osrevision
    {1, 1},   // kern.ostype
    {1, 2},   // kern.osrelease
    {1, 65},  // kern.osversion
    {1, 4},   // kern.version
}};

constexpr const SystemControlName& nameVector(SystemControlFlag flag) {
  return sysctlFlags[static_cast<std::size_t>(flag)];
}

}  // namespace corvane::fingerprint
