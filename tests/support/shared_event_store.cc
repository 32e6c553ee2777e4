// The process's event store opens once, in the documents directory of the platform in force at its
// first use, and stays there for the process lifetime. Each test's fake platform removes its
// directories when the test ends, so the one test program opens the store up front, in a directory
// that lasts the whole run; tests that share it drain it first (support/stored_events.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/events/database_helper.h"
#include "platform/platform.h"
#include "support/fake_platform.h"
#include "support/shared_event_store.h"

namespace corvane::test {
namespace {

class RunDirectories : public platform::Platform {
 public:
  platform::AppDirectories& appDirectories() override { return directories; }
  FakeAppDirectories directories;
};

std::unique_ptr<RunDirectories>& runDirectories() {
  static std::unique_ptr<RunDirectories> directories;
  return directories;
}

class SharedEventStore : public testing::Environment {
 public:
  void SetUp() override {
    runDirectories() = std::make_unique<RunDirectories>();
    platform::ScopedPlatform scope(*runDirectories());
    core::DatabaseHelper::shared();
  }
  // The directory goes once every test has run; the store, never closed, goes with the process.
  void TearDown() override { runDirectories().reset(); }
};

[[maybe_unused]] testing::Environment* const kSharedEventStore =
    testing::AddGlobalTestEnvironment(new SharedEventStore);

}  // namespace

std::filesystem::path sharedEventStoreDocuments() {
  return runDirectories()->directories.documents();
}
}  // namespace corvane::test
