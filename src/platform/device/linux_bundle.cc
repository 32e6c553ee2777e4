#include <unistd.h>

#include <array>

#include "platform/device/bundle.h"
#include "platform/device/host_declarations.h"
#include "platform/platform.h"

namespace corvane::platform {
namespace {

std::optional<std::string> readExecutableName() {
  std::array<char, 4096> path{};
  ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return std::nullopt;
  std::string_view full(path.data(), static_cast<size_t>(length));
  std::string_view name = full.substr(full.rfind('/') + 1);
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

// Read once: a process keeps its executable, and every tracked event asks for the app id. Never
// destroyed: SDK threads may track events until the process ends.
const std::optional<std::string>& executableName() {
  static const auto* name = new std::optional<std::string>(readExecutableName());
  return *name;
}

class LinuxBundle final : public Bundle {
 public:
  std::optional<std::string> bundleIdentifier() override {
    if (auto declared = host_declarations::bundle()) return declared->identifier;
    return executableName();
  }

  std::optional<Dictionary> infoDictionary() override {
    auto declared = host_declarations::bundle();
    if (!declared) return std::nullopt;
    Dictionary info{{"CFBundleIdentifier", declared->identifier}};
    if (declared->shortVersion) info.set("CFBundleShortVersionString", *declared->shortVersion);
    return info;
  }
};

}  // namespace

Bundle& linuxBundle() {
  static LinuxBundle* instance = new LinuxBundle();
  return *instance;
}

Bundle& Platform::bundle() { return linuxBundle(); }

}  // namespace corvane::platform
