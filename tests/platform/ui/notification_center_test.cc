/*
 * Checks the default notification center's delivery rules. A post never calls observers on the
 * posting thread. Instead it queues delivery on the main queue, where every block registered under
 * the posted name runs in registration order, and blocks under other names are skipped. The fake
 * platform runs the main queue by hand, so the test can check the moment of delivery explicitly.
 */
#include "corvane/ui/notification_center.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "corvane/ui/application.h"
#include "platform/dispatch/queue.h"
#include "support/fake_platform.h"
#include "support/user_interface_scope.h"

namespace corvane::ui {
namespace {

TEST(NotificationCenter, DeliversOnTheMainQueueToTheBlocksOfThatNameUntilRemoved) {
  test::FakePlatform platform;
  test::UserInterfaceScope scope;
  NotificationCenter& center = NotificationCenter::defaultCenter();
  std::vector<std::string> delivered;  // touched on the main queue only
  auto record = [&](std::string who) {
    return [&delivered, who](const Notification& notification) {
      EXPECT_TRUE(platform::dispatch::mainQueue().isCurrent());
      delivered.push_back(who + ":" + notification.name);
    };
  };
  // Only the first token is kept; the "second" and "other" observers stay registered for the rest
  // of the test.
  NotificationCenter::Token first = center.addObserver("A", record("first"));
  center.addObserver("A", record("second"));
  center.addObserver("B", record("other"));

  std::thread poster([&] { center.post("A"); });  // from any thread
  poster.join();
  EXPECT_TRUE(delivered.empty());  // nothing before the main queue runs
  platform.time.runMainQueue();
  EXPECT_EQ(delivered, (std::vector<std::string>{"first:A", "second:A"}));

  center.removeObserver(first);
  // Removing an already removed token is allowed and changes nothing.
  center.removeObserver(first);
  // Activating the application between the posts adds no delivery under "A", as the final list
  // shows.
  Application::shared().becomeActive();
  center.post("A");
  platform.time.runMainQueue();
  EXPECT_EQ(delivered, (std::vector<std::string>{"first:A", "second:A", "second:A"}));
}

}  // namespace
}  // namespace corvane::ui
