#pragma once

#include "platform/ui/user_interface_reset.h"

namespace corvane::test {

// Starts a test with no key window and no notification observers, and leaves none behind.
class UserInterfaceScope {
 public:
  UserInterfaceScope() { ui::resetUserInterface(); }
  ~UserInterfaceScope() { ui::resetUserInterface(); }
  UserInterfaceScope(const UserInterfaceScope&) = delete;
  UserInterfaceScope& operator=(const UserInterfaceScope&) = delete;
};

}  // namespace corvane::test
