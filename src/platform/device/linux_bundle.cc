/*
 * Resolves the app's identity for the Linux bundle. The identifier the host declared through
 * HostApp is used when there is one; otherwise the running executable's file name, read once from
 * /proc/self/exe, stands in. Every request reads the declaration again, so a declareBundle made
 * later takes effect on the next call. The SDK's answers use the repaired text, while
 * linuxBundleIdentifierBytes hands out the raw bytes.
 */
#include <unistd.h>

#include <array>

#include "platform/device/bundle.h"
#include "platform/device/host_declarations.h"
#include "platform/platform.h"

namespace corvane::platform {
namespace {

using host_declarations::BundleIdentifier;

std::optional<BundleIdentifier> readExecutableName() {
  std::array<char, 4096> path{};
  // readlink writes no terminating NUL, so the returned length bounds the view; for example
  // "/opt/tools/viewer" yields "viewer".
  ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return std::nullopt;
  std::string_view full(path.data(), static_cast<size_t>(length));
  // When there is no slash, rfind gives npos and adding 1 wraps to 0, so the whole text is kept; a
  // trailing slash leaves an empty name and no identifier.
  std::string_view name = full.substr(full.rfind('/') + 1);
  if (name.empty()) return std::nullopt;
  return BundleIdentifier(std::string(name));
}

// Read once: a process keeps its executable, and every tracked event asks for the app id. Never
// destroyed: SDK threads may track events until the process ends.
const std::optional<BundleIdentifier>& executableName() {
  static const auto* name = new std::optional<BundleIdentifier>(readExecutableName());
  return *name;
}

std::optional<BundleIdentifier> identifier() {
  // A declaration always wins over the executable name, and it is checked on each call rather than
  // cached.
  if (auto declared = host_declarations::bundle()) return std::move(declared->identifier);
  return executableName();
}

class LinuxBundle final : public Bundle {
 public:
  std::optional<std::string> bundleIdentifier() override {
    std::optional<BundleIdentifier> app = identifier();
    if (!app) return std::nullopt;
    return std::move(app->text);
  }

  std::optional<Dictionary> infoDictionary() override {
    // The executable-name fallback never gets a dictionary; only a declared bundle has one.
    auto declared = host_declarations::bundle();
    if (!declared) return std::nullopt;
    Dictionary info{{"CFBundleIdentifier", std::move(declared->identifier.text)}};
    if (declared->shortVersion) info.set("CFBundleShortVersionString", *declared->shortVersion);
    return info;
  }
};

}  // namespace

Bundle& linuxBundle() {
  static LinuxBundle* instance = new LinuxBundle();
  return *instance;
}

std::optional<std::string> linuxBundleIdentifierBytes() {
  std::optional<BundleIdentifier> app = identifier();
  if (!app) return std::nullopt;
  return std::move(app->bytes);
}

Bundle& Platform::bundle() { return linuxBundle(); }

}  // namespace corvane::platform
