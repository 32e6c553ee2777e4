/*
 * Keeps a process-wide registry of observers keyed by notification name. addObserver files a block
 * under a fresh token and removeObserver drops it. post queues every matching non-empty block onto
 * the main queue. The first two and the matching step in post run under one mutex.
 */
#include "corvane/ui/notification_center.h"

#include <memory>
#include <utility>

#include "platform/dispatch/queue.h"

namespace corvane::ui {

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter* instance = new NotificationCenter();  // never destroyed
  return *instance;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, Block block) {
  std::lock_guard lock(mutex_);
  Token token = nextToken_++;
  observers_.emplace(token, std::make_pair(name, std::move(block)));
  return token;
}

void NotificationCenter::removeObserver(Token token) {
  // Declared before the lock so that the removed block is destroyed only after the mutex has been
  // released.
  Block dropped;
  std::lock_guard lock(mutex_);
  auto observer = observers_.find(token);
  if (observer == observers_.end()) return;
  dropped = std::move(observer->second.second);
  observers_.erase(observer);
}

void NotificationCenter::post(const std::string& name) {
  // Blocks are copied under the lock and dispatched outside it, so an observer removed after post
  // still runs once for that post.
  std::vector<std::shared_ptr<Block>> blocks;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [token, observer] : observers_) {
      // An empty block is kept for its token but never called.
      if (observer.first == name && observer.second) {
        blocks.push_back(std::make_shared<Block>(observer.second));
      }
    }
  }
  auto notification = std::make_shared<const Notification>(Notification{name});
  for (std::shared_ptr<Block>& block : blocks) {
    platform::dispatch::mainQueue().async(
        [block = std::move(block), notification] { (*block)(*notification); });
  }
}

}  // namespace corvane::ui
