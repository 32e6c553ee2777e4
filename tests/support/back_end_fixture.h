#pragma once

#include <gtest/gtest.h>

#include "core/session/session_manager.h"
#include "support/fake_back_end.h"
#include "support/fake_platform.h"
#include "support/options_scope.h"

namespace corvane::test {

// A fixture whose session's base URL is a fake back end of its own, so that requests on relative
// paths reach it; no session token is held, so requests carry no header fields.
class BackEndFixture : public testing::Test {
 protected:
  void SetUp() override {
    core::SessionManager::clear();
    core::SessionManager::authWithBaseUrl("P-1", "", backEnd.baseUrl());
    idle();
  }
  void TearDown() override { core::SessionManager::clear(); }

  // Lets every request in flight be answered and every completion run.
  void idle() { ASSERT_TRUE(platform.time.runUntilIdle()); }

  OptionsScope options;
  FakePlatform platform;
  FakeBackEnd backEnd;
};

}  // namespace corvane::test
