/*
 * Fills a SystemNameRecord from uname. If uname fails, the default-constructed record is returned
 * unchanged.
 */
#include <sys/utsname.h>

#include <algorithm>
#include <cstring>

#include "platform/device/system_name.h"
#include "platform/platform.h"

namespace corvane::platform {
namespace {

template <size_t kSize, size_t kSourceSize>
void copyField(std::array<char, kSize>& target, const char (&source)[kSourceSize]) {
  std::memcpy(target.data(), source, std::min(kSize, kSourceSize));
}

class LinuxSystemName final : public SystemName {
 public:
  SystemNameRecord read() override {
    SystemNameRecord record;
    utsname names{};
    if (uname(&names) != 0) return record;
    copyField(record.sysname, names.sysname);
    copyField(record.nodename, names.nodename);
    copyField(record.release, names.release);
    copyField(record.version, names.version);
    copyField(record.machine, names.machine);
    return record;
  }
};

}  // namespace

SystemName& linuxSystemName() {
  static LinuxSystemName* instance = new LinuxSystemName();
  return *instance;
}

SystemName& Platform::systemName() { return linuxSystemName(); }

}  // namespace corvane::platform
