/*
 * Tests FlagHelper's list, search and create requests against a recording fake back end. Each
 * helper wraps one FlagHelper call in run(), which collects the completion under a mutex, drains
 * the fake clock and returns what was seen. The tests check how arguments become query or body
 * fields and how each answer body becomes FlagData. They also check which lines are written to the
 * debug log, that the completion runs exactly once and on which queue, and what each failure
 * reports.
 */
#include "core/flags/flag_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "core/http/http_client.h"
#include "platform/http/url_error.h"
#include "support/back_end_fixture.h"
#include "support/dev_mode.h"
#include "support/output_lines.h"

namespace corvane::core {
namespace {

using test::Fields;

constexpr const char* kCreate = "/partner/flag-config/create-flag";
constexpr const char* kList = "/partner/flag-config/get-flags";
constexpr const char* kSearch = "/partner/flag-config/search-flags";

// calls catches missing or repeated completions; the two flags record which queue the completion
// ran on.
struct Completed {
  FlagData result;
  int calls = 0;
  bool onDelegateQueue = false;
  bool onClientQueue = false;
};

// The debug-log lines the answer routine wrote: those after the request's own lines, which end
// with the header fields.
std::vector<std::string> answerLines(const std::vector<std::string>& printed) {
  // Skips the marker and the one line after it: for [..., marker, header, a, b] the result is [a,
  // b]; with no marker, or the marker last, every line is returned.
  auto headers = std::find(printed.begin(), printed.end(), "MMP: ---- HEADERS ----");
  if (headers == printed.end() || headers + 1 == printed.end()) return printed;
  return std::vector<std::string>(headers + 2, printed.end());
}

class FlagHelperTest : public test::BackEndFixture {
 protected:
  // The completion may run on another queue, hence the mutex; it captures locals by reference and
  // relies on idle() running all work before run returns.
  Completed run(const std::function<void(FlagCompletion)>& call) {
    std::mutex mutex;
    Completed completed;
    call([&](FlagData result) {
      std::lock_guard lock(mutex);
      completed.result = std::move(result);
      ++completed.calls;
      completed.onDelegateQueue = platform.transport.delegateQueue().isCurrent();
      completed.onClientQueue = HttpClient::shared().queue().isCurrent();
    });
    idle();
    std::lock_guard lock(mutex);
    return completed;
  }
  Completed list(int64_t limit = 20, int64_t offset = 0) {
    return run([&](FlagCompletion done) { FlagHelper::getFlags(limit, offset, done); });
  }
  Completed search(const std::string& key, int64_t limit, int64_t offset) {
    return run([&](FlagCompletion done) { FlagHelper::getFlags(key, limit, offset, done); });
  }
  Completed create(const std::string& key, const std::string& value) {
    return run([&](FlagCompletion done) { FlagHelper::setFlag(key, value, "", "ios_sdk", done); });
  }
};

// Numbers go out as decimal text even when negative, such as offset -1 as "-1", and an empty key
// is still sent as flag_key.
TEST_F(FlagHelperTest, ReadsAreGetsWithTheirNumbersAsDecimalText) {
  backEnd.answer(kList, 200, "{}");
  backEnd.answer(kSearch, 200, "{}");
  list(20, -1);
  search("", -1, 0);
  search("dark mode", 5, 10);

  std::vector<test::RecordedRequest> lists = backEnd.requestsTo(kList);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].method, "GET");
  EXPECT_EQ(lists[0].query, (Fields{{"limit", "20"}, {"offset", "-1"}}));
  std::vector<test::RecordedRequest> searches = backEnd.requestsTo(kSearch);
  ASSERT_EQ(searches.size(), 2u);
  EXPECT_EQ(searches[0].method, "GET");
  EXPECT_EQ(searches[0].query, (Fields{{"flag_key", ""}, {"limit", "-1"}, {"offset", "0"}}));
  EXPECT_EQ(searches[1].query,
            (Fields{{"flag_key", "dark mode"}, {"limit", "5"}, {"offset", "10"}}));
}

// Items whose key is not text, or that lack a value, are dropped from the data but still logged; a
// null value is kept; a later duplicate key overwrites an earlier one; and a whole-number total
// such as 40.0 is accepted.
TEST_F(FlagHelperTest, EachReadAnswerGivesItsFlagDataAndLogsOnlyWhatItSkipsOrCannotRead) {
  test::DevModeScope devMode(true);
  struct Case {
    const char* name;
    std::string body;
    std::string toString;
    int64_t total = 0;
    std::vector<std::string> log = {};
  };
  // A shape the reader rejects after parsing gives "No data" with success still true and no log
  // line, while a body that is not an object gives "Can't parse data" and logs why.
  const std::string cannotParse = "FlagData(success: true, message: Can't parse data, data: [:])";
  const std::string noData = "FlagData(success: true, message: No data, data: [:])";
  // The parse error text is taken from the same JSON reader, so the expectation follows its
  // wording.
  const std::string parseError = "MMP: " + json::readObjectOrList("").error().description();
  const Case cases[] = {
      {"later duplicates win",
       R"({"data": {"items": [{"flag_key": "a", "flag_value": 1}, {"flag_key": "a", "flag_value": 2}],)"
       R"( "totalRecords": 7}, "responseCode": 200})",
       R"(FlagData(success: true, message: Success, data: ["a": 2]))",
       7,
       {R"(MMP: ["flag_key": "a", "flag_value": 1])",
        R"(MMP: ["flag_key": "a", "flag_value": 2])"}},
      {"null value, non-text key and no value",
       R"({"data": {"items": [{"flag_key": "n", "flag_value": null}, {"flag_key": 5, "flag_value": 1},)"
       R"( {"flag_key": "b"}, {"flag_key": "o", "flag_value": {"x": [true, "y"]}, "id": 3}],)"
       R"( "totalRecords": 40.0}})",
       R"(FlagData(success: true, message: Success, data: ["n": <null>, "o": ["x": [true, "y"]]]))",
       40,
       {R"(MMP: ["flag_key": "n", "flag_value": <null>])",
        R"(MMP: ["flag_key": 5, "flag_value": 1])", R"(MMP: ["flag_key": "b"])",
        R"(MMP: ["flag_key": "o", "flag_value": ["x": [true, "y"]], "id": 3])"}},
      {"no items",
       R"({"data": {"items": [], "totalRecords": 0}})",
       "FlagData(success: true, message: Success, data: [:])",
       0,
       {}},
      {"total as text",
       R"({"data": {"items": [{"flag_key": "a", "flag_value": 1}], "totalRecords": "7"}})", noData},
      {"fractional total", R"({"data": {"items": [], "totalRecords": 7.5}})", noData},
      {"no total", R"({"data": {"items": []}})", noData},
      {"item that is not an object", R"({"data": {"items": [1], "totalRecords": 1}})", noData},
      {"items as object", R"({"data": {"items": {}, "totalRecords": 1}})", noData},
      {"page at the top level", R"({"items": [], "totalRecords": 1})", noData},
      {"top-level array", "[]", cannotParse, 0, {"MMP: Can't parse data"}},
      {"empty body", "", cannotParse, 0, {parseError}},
      {"bare number",
       "7",
       cannotParse,
       0,
       {"MMP: " + json::readObjectOrList("7").error().description()}},
  };
  // Each case replaces the list answer and captures only its own output.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backEnd.answer(kList, 200, c.body);
    testing::internal::CaptureStdout();
    Completed read = list();
    std::vector<std::string> printed = test::outputLines(testing::internal::GetCapturedStdout());

    EXPECT_EQ(read.calls, 1);
    EXPECT_TRUE(read.onDelegateQueue);
    EXPECT_TRUE(read.result.success());
    EXPECT_EQ(read.result.toString(), c.toString);
    EXPECT_EQ(read.result.total(), c.total);
    EXPECT_EQ(answerLines(printed), c.log);
  }
}

// A null flag counts and is returned as a null Value, while an absent key gives nullopt.
TEST_F(FlagHelperTest, ANullFlagIsPresentAndAnAbsentOneIsNot) {
  backEnd.answer(kSearch, 200,
                 R"({"data": {"items": [{"flag_key": "n", "flag_value": null},)"
                 R"( {"flag_key": "t", "flag_value": "on"}], "totalRecords": 2}})");
  FlagData flags = search("n", 10, 0).result;

  EXPECT_EQ(flags.count(), 2);
  EXPECT_EQ(flags.getFlag("n"), Value());
  EXPECT_EQ(flags.getFlag("t"), Value("on"));
  EXPECT_EQ(flags.getFlag("absent"), std::nullopt);
  EXPECT_EQ(flags.getFlags(), (Dictionary{{"n", nullptr}, {"t", "on"}}));
}

// Any answer body, whatever its status or length, counts as a successful creation with an empty
// message and no flags.
TEST_F(FlagHelperTest, ACreationSendsFourTextsAndAnyBodyIsASuccess) {
  struct Case {
    const char* name;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"refusal", 400, R"({"responseCode": 400, "responseText": "exists"})"},
      {"error page", 502, "<html>bad gateway</html>"},
      {"zero bytes", 200, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backEnd.answer(kCreate, c.status, c.body);
    Completed created = create("", "on");
    EXPECT_EQ(created.calls, 1);
    EXPECT_TRUE(created.onDelegateQueue);
    EXPECT_TRUE(created.result.success());
    EXPECT_EQ(created.result.message(), "");
    EXPECT_EQ(created.result.count(), 0);
  }

  std::vector<test::RecordedRequest> sent = backEnd.requestsTo(kCreate);
  // One request per case, each carrying the four fields as JSON texts.
  ASSERT_EQ(sent.size(), std::size(cases));
  EXPECT_EQ(sent[0].method, "POST");
  Result<Value> body = json::read(sent[0].body);
  ASSERT_TRUE(body.ok());
  EXPECT_EQ(body.value(), Value(Dictionary{{"flag_key", ""},
                                           {"flag_value", "on"},
                                           {"description", ""},
                                           {"created_by_source", "ios_sdk"}}));
}

// A dropped connection fails with the transport's own error text, not the generic message reserved
// for having neither body nor error.
TEST_F(FlagHelperTest, WithoutABodyTheOutcomeIsAFailureNamingTheError) {
  backEnd.dropConnection(kList);
  backEnd.dropConnection(kCreate);
  // Both calls run to completion while the list is built, before the loop reads them.
  for (Completed failed : {list(), create("k", "v")}) {
    EXPECT_EQ(failed.calls, 1);
    EXPECT_TRUE(failed.onDelegateQueue);
    EXPECT_FALSE(failed.result.success());
    EXPECT_FALSE(failed.result.message().empty());
    EXPECT_NE(failed.result.message(), "Can't connect to server");
  }

  // A key that is not text cannot go into a URL: the request is never sent.
  Completed unbuilt = search("\xff", 1, 0);
  EXPECT_EQ(unbuilt.calls, 1);
  // The failure is reported from the client's queue, not the transport's delegate queue.
  EXPECT_TRUE(unbuilt.onClientQueue);
  EXPECT_FALSE(unbuilt.result.success());
  EXPECT_TRUE(backEnd.requestsTo(kSearch).empty());

  SessionManager::clear();  // no base URL: the path alone cannot be reached
  Completed unreachable = list();
  // Without a base URL the bare path is refused with the unsupported-URL description.
  EXPECT_EQ(unreachable.result.message(),
            platform::url_error::make(platform::url_error::unsupportedUrl).localizedDescription());

  // Called directly, both answer routines give the generic connection message when they get
  // neither body nor error, and an error's own text otherwise, with a total of 0.
  for (auto answer : {&FlagHelper::readAnswer, &FlagHelper::createAnswer}) {
    EXPECT_EQ(answer(std::nullopt, std::nullopt).toString(),
              "FlagData(success: false, message: Can't connect to server, data: [:])");
    FlagData timedOut = answer(std::nullopt, Error("NSURLErrorDomain", -1001, "timed out"));
    EXPECT_EQ(timedOut.message(), "timed out");
    EXPECT_EQ(timedOut.total(), 0);
  }
}

}  // namespace
}  // namespace corvane::core
