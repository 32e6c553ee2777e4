/*
 * Tests for CorvaneDeepLinkDelegate and its use of the shared DeepLinkHandler. Links opened
 * through application() reach the host's callback only when they differ from the link that
 * instance last saw. handleUniversalLink either completes at once for links that need no request,
 * or posts the short link to the back end and accepts the full or the short link depending on the
 * answer. A Journal records callbacks and completions in the order they ran. The fixture resets
 * the handler and the shared delegate around each test so that state does not carry over.
 */
#include "corvane/corvane_deep_link_delegate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/session/session_manager.h"
#include "core/storage/storage_helper.h"
#include "corvane/deep_link_handler.h"
#include "deeplink/deep_link_state.h"
#include "support/fake_back_end.h"
#include "support/fake_platform.h"
#include "support/options_scope.h"

namespace corvane {
namespace {

using core::SessionManager;

// The back-end path the short-link resolution is posted to, relative to the session's base URL.
constexpr const char* kResolvePath = "/partner/deeplink/get-full-link-from-short-link";

// Prints an absent completion argument as "-", so it differs from an empty text, which prints as
// nothing.
std::string shown(const std::optional<std::string>& text) { return text ? *text : "-"; }

// The host's callback and the resolution completions in the order they ran, from any thread.
class Journal {
 public:
  // The lambdas capture this, so the journal must outlive every callback and completion handed
  // out.
  DeepLinkHandler::Callback callback() {
    return [this](const std::string& link) { add("callback " + link); };
  }
  CorvaneDeepLinkDelegate::ResolutionCompletion completion() {
    return [this](std::optional<std::string> first, std::optional<std::string> second,
                  std::optional<std::string> third) {
      add("completion " + shown(first) + " " + shown(second) + " " + shown(third));
    };
  }
  // Returns a copy taken under the lock, so callers can compare it while other threads keep
  // adding.
  std::vector<std::string> entries() {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  size_t size() {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  void add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }

  std::mutex mutex_;
  std::vector<std::string> entries_;
};

class DeepLinkDelegateTest : public testing::Test {
 protected:
  void SetUp() override {
    deeplink::resetHandlerState();
    deeplink::resetSharedDelegate();
    useBase("");
  }
  void TearDown() override {
    deeplink::resetHandlerState();
    deeplink::resetSharedDelegate();
  }

  // Relative paths go to the fake back end under the prefix; the handshake this posts is refused.
  void useBase(const std::string& prefix) {
    // The session is set up anew against the given base, and idle() then lets the refused
    // handshake finish before the test goes on.
    SessionManager::clear();
    SessionManager::authWithBaseUrl("PARTNER-1", "", backEnd.baseUrl() + prefix);
    idle();
  }
  // Runs the fake clock's queued work until none is left and fails the test if it cannot get
  // there.
  void idle() { ASSERT_TRUE(platform.time.runUntilIdle()); }

  test::OptionsScope options;
  test::FakePlatform platform;
  test::FakeBackEnd backEnd;
  Journal journal;
};

TEST_F(DeepLinkDelegateTest, OpeningWithTheSameUrlTwiceReachesTheHostOnce) {
  DeepLinkHandler::setHandleDeeplink(journal.callback());
  CorvaneDeepLinkDelegate& delegate = CorvaneDeepLinkDelegate::shared();
  // The repeated URL and the empty one still return true, but only the first reaches the callback.
  EXPECT_TRUE(delegate.application("app://open/1"));
  EXPECT_TRUE(delegate.application("app://open/1"));
  EXPECT_TRUE(delegate.application(""));
  EXPECT_EQ(journal.entries(), std::vector<std::string>{"callback app://open/1"});
  EXPECT_EQ(DeepLinkHandler::getLastDeepLink(), "app://open/1");
  EXPECT_EQ(DeepLinkHandler::getCurrentDeepLink(), "app://open/1");
  // The accepted link is also written to storage as the deeplink value.
  EXPECT_EQ(core::StorageHelper::shared().getDeeplink(), "app://open/1");

  // Each instance remembers its own link; the handler's state is shared.
  CorvaneDeepLinkDelegate other;
  // A new instance has no link of its own yet, so the same URL is reported again.
  EXPECT_TRUE(other.application("app://open/1"));
  EXPECT_TRUE(delegate.application("app://open/2"));
  EXPECT_EQ(journal.entries(),
            (std::vector<std::string>{"callback app://open/1", "callback app://open/1",
                                      "callback app://open/2"}));
  EXPECT_EQ(&CorvaneDeepLinkDelegate::shared(), &delegate);
}

TEST_F(DeepLinkDelegateTest, LinksThatNeedNoRequestAreHandledOnTheCallersThread) {
  DeepLinkHandler::setHandleDeeplink(journal.callback());
  CorvaneDeepLinkDelegate delegate;
  // Sets this instance's held link, which gives the first journal entry.
  delegate.application("https://held");
  struct Case {
    const char* link;
    std::vector<std::string> entries;
  };
  // A link equal to the held one completes without a callback, and an empty link completes with
  // two empty texts; the custom link and the uppercase HTTPS one go to the callback and then
  // complete, so the web-link check is case-sensitive.
  const Case cases[] = {
      {"https://held", {"completion https://held https://held -"}},
      {"", {"completion   -"}},
      {"app://custom", {"callback app://custom", "completion app://custom app://custom -"}},
      {"HTTPS://not/a/web/link",
       {"callback HTTPS://not/a/web/link",
        "completion HTTPS://not/a/web/link HTTPS://not/a/web/link -"}},
  };
  std::vector<std::string> expected{"callback https://held"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    delegate.handleUniversalLink(c.link, journal.completion());
    // Nothing was posted, so all of it has happened by now.
    expected.insert(expected.end(), c.entries.begin(), c.entries.end());
    EXPECT_EQ(journal.entries(), expected);
  }
  idle();
  // None of these links made a resolution request.
  EXPECT_TRUE(backEnd.requestsTo(kResolvePath).empty());
  EXPECT_EQ(DeepLinkHandler::getLastDeepLink(), "HTTPS://not/a/web/link");
}

// One short link per row, resolved by the back end; the journal shows whether the host's callback
// saw the accepted link before or after the completion ran.
TEST_F(DeepLinkDelegateTest, ResolutionAnswersAcceptTheFullLinkOrTheShortOne) {
  struct Case {
    const char* name;
    std::optional<std::string> body;   // none: the connection is dropped
    std::vector<std::string> entries;  // U stands for the short link
    std::string accepted;              // the handler's link afterwards ("": none accepted)
  };
  // On failures the short link is accepted and passed as both completion arguments, with the
  // callback before or after the completion as each row shows; with a full link, the completion
  // gets the redirect (or none) and then the full link, and the full link is accepted; without
  // one, the short link is accepted and the completion reports only what the answer held.
  const Case cases[] = {
      {"transport failure", std::nullopt, {"completion U U -", "callback U"}, "U"},
      {"not JSON", "<html>", {"callback U", "completion U U -"}, "U"},
      {"a bare number", "7", {"callback U", "completion U U -"}, "U"},
      {"an array", "[]", {"completion U U -", "callback U"}, "U"},
      {"an empty object", "{}", {"completion U U -", "callback U"}, "U"},
      {"data a number", R"({"data":5})", {"completion U U -", "callback U"}, "U"},
      {"an empty full link",
       R"({"data":{"longLink":""}})",
       {"callback U", "completion U U -"},
       "U"},
      {"a full link and a redirect",
       R"({"data":{"longLink":"app://full","redirectUrl":"https://r"}})",
       {"callback app://full", "completion https://r app://full -"},
       "app://full"},
      {"a full link alone",
       R"({"data":{"longLink":"app://full"}})",
       {"callback app://full", "completion - app://full -"},
       "app://full"},
      {"a redirect alone",
       R"({"data":{"redirectUrl":"https://r"}})",
       {"callback U", "completion https://r - -"},
       "U"},
      {"empty data", R"({"data":{}})", {"callback U", "completion - - -"}, "U"},
      {"members that are not texts",
       R"({"data":{"longLink":5,"redirectUrl":7}})",
       {"callback U", "completion - - -"},
       "U"},
      {"the full link already accepted",
       R"({"data":{"longLink":"app://held"}})",
       {"completion - app://held -"},
       ""},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    deeplink::resetHandlerState();
    // Each row gets its own base prefix, so one row's answers and recorded requests cannot mix
    // with another's.
    std::string prefix = "/" + std::to_string(++round);
    useBase(prefix);
    if (c.body) {
      backEnd.answer(prefix + kResolvePath, 200, *c.body);
    } else {
      backEnd.dropConnection(prefix + kResolvePath);
    }
    CorvaneDeepLinkDelegate delegate;
    delegate.application("app://held");
    DeepLinkHandler::setDeepLink("");
    const std::string shortLink = "https://sho.rt/" + std::to_string(round);
    Journal rowJournal;
    DeepLinkHandler::setHandleDeeplink(rowJournal.callback());

    delegate.handleUniversalLink(shortLink, rowJournal.completion());
    idle();

    std::vector<std::string> expected;
    for (std::string entry : c.entries) {
      for (size_t at = entry.find('U'); at != std::string::npos; at = entry.find('U', at)) {
        entry.replace(at, 1, shortLink);
        at += shortLink.size();
      }
      expected.push_back(entry);
    }
    EXPECT_EQ(rowJournal.entries(), expected);
    EXPECT_EQ(DeepLinkHandler::getLastDeepLink(), c.accepted == "U" ? shortLink : c.accepted);
    std::vector<test::RecordedRequest> requests = backEnd.requestsTo(prefix + kResolvePath);
    ASSERT_EQ(requests.size(), 1u);
    // Exactly one request per row, carrying the short link as pretty-printed JSON under
    // short_link.
    EXPECT_EQ(requests[0].body, "{\n  \"short_link\": \"" + shortLink + "\"\n}");
  }
}

TEST_F(DeepLinkDelegateTest, AResolutionOutlivesTheInstanceThatAskedForIt) {
  DeepLinkHandler::setHandleDeeplink(journal.callback());
  backEnd.answer(kResolvePath, 200, R"({"data":{"longLink":"app://full"}})");
  // The answer is held back, so the callback and completion can only run after the instance is
  // destroyed.
  backEnd.hold(kResolvePath);
  auto delegate = std::make_unique<CorvaneDeepLinkDelegate>();
  delegate->handleUniversalLink("https://sho.rt/x", journal.completion());
  // Waiting for the request ensures it was sent before the instance goes away.
  ASSERT_TRUE(backEnd.waitForRequests(kResolvePath, 1));
  delegate.reset();
  backEnd.release(kResolvePath);
  idle();
  EXPECT_EQ(journal.entries(),
            (std::vector<std::string>{"callback app://full", "completion - app://full -"}));
}

// Resolution answers arrive on the transport's queue while the host opens links, swaps its
// callback and reads the handler on its own threads.
TEST_F(DeepLinkDelegateTest, ResolutionAnswersRacingHostCallsKeepTheStateWhole) {
  backEnd.answer(kResolvePath, 200, R"({"data":{"longLink":"app://resolved"}})");
  std::atomic<int> completions{0};
  constexpr int kResolutions = 20;
  DeepLinkHandler::setHandleDeeplink(journal.callback());
  // Each host thread records the instance shared() gave it, to check afterwards that they all got
  // the same one.
  std::vector<const CorvaneDeepLinkDelegate*> seen(4, nullptr);
  std::vector<std::thread> hosts;
  for (size_t t = 0; t < seen.size(); ++t) {
    hosts.emplace_back([&, t] {
      seen[t] = &CorvaneDeepLinkDelegate::shared();
      // A thread stops after 200 rounds or once every resolution has completed, whichever comes
      // first.
      for (int i = 0; i < 200 && completions < kResolutions; ++i) {
        CorvaneDeepLinkDelegate::shared().application("app://host/" + std::to_string(i % 3));
        DeepLinkHandler::setHandleDeeplink(journal.callback());
        DeepLinkHandler::getLastDeepLink();
        DeepLinkHandler::getCurrentDeepLink();
      }
    });
  }
  for (int i = 0; i < kResolutions; ++i) {
    CorvaneDeepLinkDelegate::shared().handleUniversalLink(
        "https://sho.rt/" + std::to_string(i),
        [&](std::optional<std::string>, std::optional<std::string>, std::optional<std::string>) {
          ++completions;
        });
  }
  for (std::thread& host : hosts) host.join();
  // Remaining resolution answers run here, so every completion is counted before the check.
  idle();
  EXPECT_EQ(completions, kResolutions);
  for (const CorvaneDeepLinkDelegate* instance : seen) {
    EXPECT_EQ(instance, &CorvaneDeepLinkDelegate::shared());
  }
  // After the races, the handler's last and current links still agree.
  EXPECT_EQ(DeepLinkHandler::getLastDeepLink(), DeepLinkHandler::getCurrentDeepLink());
}

}  // namespace
}  // namespace corvane
