#include <sys/stat.h>

#include <cstdlib>

#include "platform/device/bundle.h"
#include "platform/files/app_directories.h"
#include "platform/files/private_directories.h"
#include "platform/platform.h"

namespace corvane::platform {
namespace {

std::filesystem::path userDataHome() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".local" / "share";
  }
  return std::filesystem::temp_directory_path();
}

// Creates the directory and its missing parents, each private to the user; an app level made by
// an earlier version with wider rights is narrowed. Anything but a directory found in its place
// is left as it is: the files the SDK would keep in it then fail to be made (ENOTDIR), and each
// store reports that its own way.
std::filesystem::path privateDirectory(const std::filesystem::path& path) {
  if (createPrivateDirectories(path)) chmod(path.c_str(), 0700);
  return path;
}

class LinuxAppDirectories final : public AppDirectories {
 public:
  std::filesystem::path documents() override { return privateDirectory(appRoot() / "Documents"); }
  std::filesystem::path data() override { return privateDirectory(appRoot() / "Library"); }

 private:
  static std::filesystem::path appRoot() {
    std::string app = linuxBundleIdentifierBytes().value_or("corvane-app");
    // The identifier names one directory level: nothing in it may climb out of the data home.
    if (app.empty() || app == "." || app == ".." || app.find('/') != std::string::npos) {
      app = "corvane-app";
    }
    return privateDirectory(userDataHome() / app);
  }
};

}  // namespace

AppDirectories& linuxAppDirectories() {
  static LinuxAppDirectories* instance = new LinuxAppDirectories();
  return *instance;
}

AppDirectories& Platform::appDirectories() { return linuxAppDirectories(); }

}  // namespace corvane::platform
