#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "corvane/export.h"
namespace corvane::ui {

// What a posted notification carries.
struct Notification {
  std::string name;
};

// Delivers named notifications to blocks registered for them. Blocks run on the SDK's main queue,
// one queued task per block and notification, in the order posted. Registering, removing and
// posting are safe from any thread. A block that refers to an object should capture it weakly:
// the center keeps every block until it is removed.
class CORVANE_EXPORT NotificationCenter {
 public:
  using Block = std::function<void(const Notification&)>;
  using Token = uint64_t;

  static NotificationCenter& defaultCenter();

  // Registers the block for notifications of that name from any sender; an empty block is never
  // called.
  Token addObserver(const std::string& name, Block block);
  void removeObserver(Token token);
  void post(const std::string& name);

 private:
  friend void resetUserInterface();

  std::mutex mutex_;
  std::map<Token, std::pair<std::string, Block>> observers_;  // in registration order
  Token nextToken_ = 1;
};

}  // namespace corvane::ui
