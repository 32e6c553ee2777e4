#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/device/host_declarations.h"
#include "support/temp_directory.h"

namespace corvane::test {

// Points the real platform's data home at a temporary directory for one test, with nothing
// declared by the host at its start and at its end.
class ScopedDataHome {
 public:
  ScopedDataHome() {
    const char* previous = getenv("XDG_DATA_HOME");
    if (previous != nullptr) previous_ = previous;
    setenv("XDG_DATA_HOME", home_.path().c_str(), 1);
    platform::host_declarations::resetForTesting();
  }
  ~ScopedDataHome() {
    platform::host_declarations::resetForTesting();
    if (previous_) {
      setenv("XDG_DATA_HOME", previous_->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }
  ScopedDataHome(const ScopedDataHome&) = delete;
  ScopedDataHome& operator=(const ScopedDataHome&) = delete;

  const std::filesystem::path& path() const { return home_.path(); }

 private:
  TempDirectory home_;
  std::optional<std::string> previous_;
};

}  // namespace corvane::test
