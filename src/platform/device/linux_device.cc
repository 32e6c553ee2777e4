/*
 * Implements the Linux Device by querying the system on every call, from files, uname, gethostname
 * and sysconf. Name and version come from os-release with the kernel's uname as the fallback. The
 * vendor identifier hashes the machine id together with the bundle identifier's raw bytes, which
 * ties it to linux_bundle.cc. The screen bounds and the battery-monitoring switch come from the
 * host declarations, and battery facts are read only while that switch is on.
 */
#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "platform/crypto/openssl_lifetime.h"
#include "platform/device/bundle.h"
#include "platform/device/device.h"
#include "platform/device/host_declarations.h"
#include "platform/device/linux_device_facts.h"
#include "platform/device/system_name.h"
#include "platform/files/atomic_file.h"
#include "platform/files/text_file.h"
#include "platform/platform.h"

namespace corvane::platform {
namespace {

std::optional<std::string> machineId() {
  // Takes the first whitespace-delimited token, so a trailing newline is dropped. The dbus copy is
  // consulted only when /etc/machine-id is unreadable or empty.
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream file(path);
    std::string id;
    if (file >> id && !id.empty()) return id;
  }
  return std::nullopt;
}

// A name-based UUID (version 5 layout, SHA-256 digest) of the machine id and the app's identifier:
// the same for one app on one machine, different for another app, and not revealing the machine id.
std::string vendorUuid(const std::string& machine, const std::string& app) {
  keepOpenSslUntilExit();
  // The machine id, read with >>, holds no newline, so the first newline after it marks where the
  // app's identifier begins. Swapping text between the two parts therefore gives a different name.
  std::string name = "corvane-vendor\n" + machine + "\n" + app;
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(name.data(), name.size(), digest.data(), &length, EVP_sha256(), nullptr);
  // Only the first 16 of the 32 SHA-256 bytes are used. Byte 6 gets version nibble 5, and byte 8
  // gets the two top bits 10 that mark the RFC 4122 variant.
  digest[6] = static_cast<unsigned char>((digest[6] & 0x0F) | 0x50);
  digest[8] = static_cast<unsigned char>((digest[8] & 0x3F) | 0x80);
  std::string text;
  char hex[3];
  for (int i = 0; i < 16; ++i) {
    // Dashes go before bytes 4, 6, 8 and 10, grouping the hex digits 8-4-4-4-12 into a
    // 36-character upper-case text.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    std::snprintf(hex, sizeof hex, "%02X", digest[i]);
    text.append(hex);
  }
  return text;
}

namespace facts = linux_device_facts;

std::optional<facts::OsRelease> osRelease() {
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    // The first readable file is parsed even if it lacks every field. In that case the callers
    // fall back to uname, not to the second file.
    if (Result<std::string> text = atomic_file::read(path))
      return facts::parseOsRelease(text.value());
  }
  return std::nullopt;
}

class LinuxDevice final : public Device {
 public:
  std::string model() override { return "Linux"; }

  std::string name() override {
    std::array<char, 256> host{};
    // The array is zero-filled and one byte is kept back, so the name stays NUL-terminated even if
    // gethostname truncates it.
    if (gethostname(host.data(), host.size() - 1) != 0) return "";
    return host.data();
  }

  std::string systemName() override {
    std::optional<facts::OsRelease> release = osRelease();
    // NAME is preferred and ID is the fallback; without either, the kernel's sysname (such as
    // "Linux") is used.
    if (release && release->name) return *release->name;
    if (release && release->id) return *release->id;
    return linuxSystemName().read().sysname.data();
  }

  std::string systemVersion() override {
    std::optional<facts::OsRelease> release = osRelease();
    if (release && release->versionId) return *release->versionId;
    return linuxSystemName().read().release.data();
  }

  UserInterfaceIdiom userInterfaceIdiom() override {
    return facts::idiomOfChassis(text_file::firstLine("/sys/class/dmi/id/chassis_type"));
  }

  float batteryLevel() override { return battery().level; }
  BatteryState batteryState() override { return battery().state; }

  std::optional<std::string> identifierForVendor() override {
    std::optional<std::string> machine = machineId();
    if (!machine) return std::nullopt;
    // The raw bytes are hashed, not the repaired text, so the UUID does not change when an
    // identifier that is not UTF-8 is repaired for display.
    return vendorUuid(*machine, linuxBundleIdentifierBytes().value_or(""));
  }

  Rect nativeScreenBounds() override { return host_declarations::screen().value_or(Rect{}); }

  int processorCount() override {
    // Counts configured processors rather than those online, and reports 1 if sysconf fails.
    long count = sysconf(_SC_NPROCESSORS_CONF);
    return count > 0 ? static_cast<int>(count) : 1;
  }

 private:
  static facts::Battery battery() {
    // Level and state each call this, so every answer reads sysfs afresh, and the two answers can
    // come from different reads.
    if (!host_declarations::batteryMonitoringEnabled()) return facts::Battery{};
    return facts::readBattery("/sys/class/power_supply");
  }
};

}  // namespace

Device& linuxDevice() {
  static LinuxDevice* instance = new LinuxDevice();
  return *instance;
}

Device& Platform::device() { return linuxDevice(); }

}  // namespace corvane::platform
