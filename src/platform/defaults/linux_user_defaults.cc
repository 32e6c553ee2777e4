#include <cstdlib>

#include "platform/defaults/user_defaults.h"
#include "platform/files/app_directories.h"
#include "platform/platform.h"

namespace corvane::platform {

// The process's standard store, in the app's data directory. It is never destroyed (SDK threads
// may use it until the process ends), so a normal exit writes what is still pending.
UserDefaults& Platform::userDefaults() {
  static UserDefaults* standard = [] {
    UserDefaults* defaults =
        UserDefaults::open(linuxAppDirectories().data() / "Preferences" / "standard.defaults")
            .release();
    std::atexit([] { standard->synchronize(); });
    return defaults;
  }();
  return *standard;
}

}  // namespace corvane::platform
