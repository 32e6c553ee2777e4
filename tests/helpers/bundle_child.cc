// A process whose executable's name the test chooses, for the tests of an app that declares no
// bundle.
//   bundle_child
//       writes the app's identifier as the SDK reports it, then the path of the app's data folder,
//       one line each.
#include <cstdio>

#include "platform/device/bundle.h"
#include "platform/files/app_directories.h"

int main() {
  using namespace corvane::platform;
  std::printf("%s\n%s\n", linuxBundle().bundleIdentifier().value_or("<none>").c_str(),
              linuxAppDirectories().data().c_str());
  return 0;
}
