/*
 * Drives the SDK through its C interface. Classes are looked up by name, messages go to classes or
 * objects with arrays of value handles, and results come back as new values that the caller must
 * release. Each test checks a status code and, on failure, the text from
 * corvane_last_error_message, which describes the most recent failing call. The fixture empties
 * the stored events and the deep-link handler's slot around each test, so stored state from one
 * test does not reach the next.
 */
#include "corvane/corvane_c.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/session/session_manager.h"
#include "core/storage/storage_helper.h"
#include "deeplink/deep_link_state.h"
#include "platform/defaults/user_defaults.h"
#include "support/dev_mode.h"
#include "support/fake_platform.h"
#include "support/options_scope.h"
#include "support/stored_events.h"

namespace corvane {
namespace {

// Owns the values of one call and releases them afterwards.
class Values {
 public:
  // Releases every collected handle in the order it was added, once the test's call is done.
  // Handles returned as results are released by the tests themselves.
  ~Values() {
    for (corvane_value* value : values_) corvane_value_release(value);
  }
  corvane_value* add(corvane_value* value) {
    values_.push_back(value);
    return value;
  }
  // A failed creation is recorded with EXPECT rather than ASSERT. The handle, null or not, is
  // still added, so the argument count stays as the test wrote it.
  corvane_value* text(const char* utf8) {
    corvane_value* value = nullptr;
    EXPECT_EQ(corvane_value_text(utf8, &value), CORVANE_OK);
    return add(value);
  }
  corvane_value* json(const char* document) {
    corvane_value* value = nullptr;
    EXPECT_EQ(corvane_value_dictionary_from_json(document, &value), CORVANE_OK);
    return add(value);
  }
  // The handles come back in the order they were added, which is the argument order a selector
  // receives.
  corvane_value* const* data() const { return values_.data(); }
  size_t size() const { return values_.size(); }

 private:
  std::vector<corvane_value*> values_;
};

const corvane_class* lookUp(const char* name) {
  const corvane_class* found = nullptr;
  // On failure the last error message is printed and null is returned, which callers check with
  // ASSERT_NE.
  EXPECT_EQ(corvane_class_lookup(name, &found), CORVANE_OK) << corvane_last_error_message();
  return found;
}

class CInterfaceTest : public testing::Test {
 protected:
  void SetUp() override {
    // Drains events stored by earlier tests, so that a later takeStoredEvents returns only this
    // test's events.
    test::takeStoredEvents();
    deeplink::resetHandlerState();
  }
  void TearDown() override {
    core::SessionManager::clear();  // stops the upload timer
    // Empties the deep-link slot again, so a callback set in this test is not kept for the next
    // one.
    deeplink::resetHandlerState();
  }

  test::OptionsScope options;
  test::FakePlatform platform;
};

TEST_F(CInterfaceTest, AnEventSentThroughTheFacadeClassIsStored) {
  const corvane_class* facade = lookUp("Corvane");
  ASSERT_NE(facade, nullptr);
  EXPECT_STREQ(corvane_class_name(facade), "Corvane");

  Values arguments;
  // The selector has two parts, so it takes two arguments: the event name, then the data
  // dictionary.
  arguments.text("purchase");
  arguments.json(R"({"sku": "A-1", "count": 2})");
  corvane_value* result = nullptr;
  ASSERT_EQ(corvane_class_send(facade, "logEventWithName:data:", arguments.data(), arguments.size(),
                               &result),
            CORVANE_OK)
      << corvane_last_error_message();
  EXPECT_EQ(corvane_value_get_kind(result), CORVANE_VALUE_NULL) << "the facade returns nothing";
  corvane_value_release(result);

  using Event = std::pair<std::string, std::string>;
  // The data is stored as compact JSON with its keys in the order given: the spaces are dropped
  // and sku stays before count.
  EXPECT_EQ(test::takeStoredEvents(),
            (std::vector<Event>{{"purchase", R"({"sku":"A-1","count":2})"}}));
}

TEST_F(CInterfaceTest, AnInstanceReadsAndWritesTheStoreThroughItsSelectors) {
  const corvane_class* storage = lookUp("StorageHelper");
  ASSERT_NE(storage, nullptr);
  corvane_object* helper = nullptr;
  ASSERT_EQ(corvane_object_create(storage, "init", nullptr, 0, &helper), CORVANE_OK);

  Values save;
  // save:forKey: takes the value first and the key second. The non-ASCII text checks that UTF-8
  // survives the round trip.
  save.text("héllo");
  save.text("greeting");
  EXPECT_EQ(corvane_object_send(helper, "save:forKey:", save.data(), save.size(), nullptr),
            CORVANE_OK);
  Values key;
  key.text("greeting");
  corvane_value* stored = nullptr;
  ASSERT_EQ(corvane_object_send(helper, "getValueForKey:", key.data(), key.size(), &stored),
            CORVANE_OK);
  const char* text = nullptr;
  ASSERT_EQ(corvane_value_get_text(stored, &text), CORVANE_OK);
  EXPECT_STREQ(text, "héllo");
  int64_t number = 0;
  // A text value does not read as a number, and the getter reports the kind mismatch.
  EXPECT_EQ(corvane_value_get_int64(stored, &number), CORVANE_ERROR_VALUE_KIND);
  corvane_value_release(stored);

  Values missing;
  missing.text("nothing here");
  corvane_value* absent = nullptr;
  // An unknown key is not an error: the call succeeds and the result is a null value.
  ASSERT_EQ(corvane_object_send(helper, "getValueForKey:", missing.data(), 1, &absent), CORVANE_OK);
  EXPECT_EQ(corvane_value_get_kind(absent), CORVANE_VALUE_NULL);
  corvane_value_release(absent);

  Values time;
  // A negative 64-bit time checks that the sign survives the save and the read.
  time.add(corvane_value_int64(-42));
  EXPECT_EQ(corvane_object_send(helper, "saveLastEventTime:", time.data(), 1, nullptr), CORVANE_OK);
  corvane_value* read = nullptr;
  ASSERT_EQ(corvane_object_send(helper, "getLastEventTime", nullptr, 0, &read), CORVANE_OK);
  EXPECT_EQ(corvane_value_get_int64(read, &number), CORVANE_OK);
  EXPECT_EQ(number, -42);
  corvane_value_release(read);
  corvane_object_release(helper);
}

TEST_F(CInterfaceTest, CallerMistakesGiveAnErrorStatusAndAMessage) {
  const corvane_class* facade = lookUp("Corvane");
  ASSERT_NE(facade, nullptr);
  Values one;
  one.text("x");
  Values withNull;
  withNull.add(nullptr);
  Values wrongKind;
  wrongKind.add(corvane_value_int32(1));
  // Starts as facade so the later check can show that the failed lookups left it unchanged.
  const corvane_class* notFound = facade;
  corvane_value* value = nullptr;

  struct Case {
    const char* name;
    corvane_status status;
    corvane_status expected;
  };
  // Every call runs here, in order, while the vector is built, and the loop only compares statuses
  // afterwards. It prints the status text because by then the last error message belongs to the
  // final call.
  std::vector<Case> cases = {
      {"unknown class", corvane_class_lookup("NoSuchClass", &notFound),
       CORVANE_ERROR_UNKNOWN_CLASS},
      {"null class name", corvane_class_lookup(nullptr, &notFound), CORVANE_ERROR_NULL_HANDLE},
      {"unknown selector", corvane_class_send(facade, "noSuchSelector", nullptr, 0, nullptr),
       CORVANE_ERROR_UNKNOWN_SELECTOR},
      {"unregistered facade method",
       corvane_class_send(facade, "setUserInfoWithUserInfo:", one.data(), 1, nullptr),
       CORVANE_ERROR_UNKNOWN_SELECTOR},
      {"wrong argument count", corvane_class_send(facade, "clear", one.data(), 1, nullptr),
       CORVANE_ERROR_ARGUMENT_COUNT},
      {"wrong argument kind",
       corvane_class_send(facade, "setCurrentScreen:", wrongKind.data(), 1, nullptr),
       CORVANE_ERROR_ARGUMENT_KIND},
      {"null class", corvane_class_send(nullptr, "clear", nullptr, 0, nullptr),
       CORVANE_ERROR_NULL_HANDLE},
      {"null selector", corvane_class_send(facade, nullptr, nullptr, 0, nullptr),
       CORVANE_ERROR_NULL_HANDLE},
      {"null argument handle",
       corvane_class_send(facade, "setCurrentScreen:", withNull.data(), 1, nullptr),
       CORVANE_ERROR_NULL_HANDLE},
      {"null argument array", corvane_class_send(facade, "setCurrentScreen:", nullptr, 1, nullptr),
       CORVANE_ERROR_NULL_HANDLE},
      {"null object", corvane_object_send(nullptr, "text", nullptr, 0, nullptr),
       CORVANE_ERROR_NULL_HANDLE},
      {"no initialiser of that name", corvane_object_create(facade, "new", nullptr, 0, nullptr),
       CORVANE_ERROR_NULL_HANDLE},
      {"text that is not UTF-8", corvane_value_text("\xff\xfe", &value),
       CORVANE_ERROR_INVALID_TEXT},
      {"JSON that is no object", corvane_value_dictionary_from_json("[1]", &value),
       CORVANE_ERROR_INVALID_JSON},
      {"text that is no JSON", corvane_value_dictionary_from_json("{", &value),
       CORVANE_ERROR_INVALID_JSON},
      {"reading a null value", corvane_value_get_text(nullptr, nullptr), CORVANE_ERROR_NULL_HANDLE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.status, c.expected) << c.name << ": " << corvane_status_text(c.status);
  }
  EXPECT_EQ(notFound, facade) << "a failed lookup leaves the output alone";
  EXPECT_EQ(value, nullptr);

  // With a null output, the unknown initialiser gave NULL_HANDLE above. With a real output slot,
  // the same call gives UNKNOWN_SELECTOR, and its message quotes the name.
  corvane_object* made = nullptr;
  EXPECT_EQ(corvane_object_create(facade, "new", nullptr, 0, &made),
            CORVANE_ERROR_UNKNOWN_SELECTOR);
  EXPECT_NE(std::string(corvane_last_error_message()).find("\"new\""), std::string::npos)
      << corvane_last_error_message();
  EXPECT_EQ(made, nullptr);
}

// An archive without a frame makes no view: the caller gets an error status, not a crash.
TEST_F(CInterfaceTest, AnInitialiserThatMakesNoObjectGivesAnErrorStatus) {
  // Each of the two view classes is tried with a null archive and with an empty dictionary.
  for (const char* className : {"DetectWindowTouch", "CorvaneAdView"}) {
    const corvane_class* cls = lookUp(className);
    ASSERT_NE(cls, nullptr);
    // The cast gives both elements the type const char*, so the list does not mix nullptr_t with a
    // string literal.
    for (const char* archive : {static_cast<const char*>(nullptr), "{}"}) {
      Values arguments;
      if (archive == nullptr) {
        arguments.add(corvane_value_null());
      } else {
        arguments.json(archive);
      }
      corvane_object* made = nullptr;
      EXPECT_EQ(corvane_object_create(cls, "initWithCoder:", arguments.data(), 1, &made),
                CORVANE_ERROR_ARGUMENT_KIND)
          << className << " " << (archive ? archive : "null");
      EXPECT_EQ(made, nullptr);
      EXPECT_NE(std::string(corvane_last_error_message()), "");
    }
  }
}

// A message quotes only the start of a huge name, cut between characters.
TEST_F(CInterfaceTest, AnErrorMessageQuotesOnlyTheStartOfAHugeName) {
  const corvane_class* facade = lookUp("Corvane");
  ASSERT_NE(facade, nullptr);
  // The name is 199 ASCII bytes, then the two bytes of é, then 1 << 20 (1,048,576) bytes of y. A
  // cut inside é would split the character, so the quote stops before it and holds only the 199
  // x's.
  const std::string huge = std::string(199, 'x') + "\xC3\xA9" + std::string(1 << 20, 'y');
  const std::string quoted = "\"" + std::string(199, 'x') + "\"...";
  const corvane_class* found = nullptr;

  EXPECT_EQ(corvane_class_lookup(huge.c_str(), &found), CORVANE_ERROR_UNKNOWN_CLASS);
  // Class lookup and class send both quote the same prefix, followed by "...".
  EXPECT_EQ(std::string(corvane_last_error_message()), "no class named " + quoted);
  EXPECT_EQ(corvane_class_send(facade, huge.c_str(), nullptr, 0, nullptr),
            CORVANE_ERROR_UNKNOWN_SELECTOR);
  EXPECT_EQ(std::string(corvane_last_error_message()),
            "the class of Corvane has no selector " + quoted);
}

// The callback's context is released once the SDK drops the last copy of the callback.
TEST_F(CInterfaceTest, ACallbackCarriesItsContextUntilReleased) {
  struct Context {
    std::vector<std::string> texts;
    int releases = 0;
  } context;
  // The first function receives each text, and the second runs when the value's last copy goes.
  // Both get &context back.
  corvane_value* callback = corvane_value_callback(
      [](void* self, const char* text) { static_cast<Context*>(self)->texts.push_back(text); },
      &context, [](void* self) { ++static_cast<Context*>(self)->releases; });
  ASSERT_NE(callback, nullptr);
  EXPECT_EQ(corvane_value_get_kind(callback), CORVANE_VALUE_CALLBACK);
  // The test held the only copy, so releasing the handle runs the release function exactly once.
  corvane_value_release(callback);
  EXPECT_EQ(context.releases, 1);
  // Without a function no callback value is made, and null comes back.
  EXPECT_EQ(corvane_value_callback(nullptr, nullptr, nullptr), nullptr);
}

// The facade's "handleDeeplink:" fills the deep-link handler's slot; a link the app is opened
// with, through the delegate's registered selector, reaches the C callback.
TEST_F(CInterfaceTest, AnOpenedLinkReachesTheCallbackSetThroughTheFacade) {
  struct Context {
    std::vector<std::string> links;
    int releases = 0;
  } context;
  {
    // The Values in this block releases the caller's handle at the closing brace, and from then on
    // the SDK's own copy must keep the context alive.
    Values callback;
    callback.add(corvane_value_callback(
        [](void* self, const char* link) { static_cast<Context*>(self)->links.push_back(link); },
        &context, [](void* self) { ++static_cast<Context*>(self)->releases; }));
    ASSERT_EQ(corvane_class_send(lookUp("Corvane"), "handleDeeplink:", callback.data(), 1, nullptr),
              CORVANE_OK);
  }
  EXPECT_EQ(context.releases, 0) << "the SDK keeps the callback";

  corvane_object* delegate = nullptr;
  ASSERT_EQ(corvane_object_create(lookUp("CorvaneDeepLinkDelegate"), "init", nullptr, 0, &delegate),
            CORVANE_OK);
  Values open;
  // The three arguments of application:openURL:options: are a null application, the link text and
  // null options.
  open.add(corvane_value_null());
  open.text("myapp://product/42");
  open.add(corvane_value_null());
  corvane_value* accepted = nullptr;
  ASSERT_EQ(
      corvane_object_send(delegate, "application:openURL:options:", open.data(), 3, &accepted),
      CORVANE_OK)
      << corvane_last_error_message();
  bool result = false;
  EXPECT_EQ(corvane_value_get_boolean(accepted, &result), CORVANE_OK);
  // The delegate reports the link as handled by returning boolean true.
  EXPECT_TRUE(result);
  corvane_value_release(accepted);
  corvane_object_release(delegate);
  EXPECT_EQ(context.links, std::vector<std::string>{"myapp://product/42"});

  corvane_value* current = nullptr;
  // The handler class also keeps the last link, which reads back as text.
  ASSERT_EQ(
      corvane_class_send(lookUp("DeepLinkHandler"), "getCurrentDeepLink", nullptr, 0, &current),
      CORVANE_OK);
  const char* link = nullptr;
  EXPECT_EQ(corvane_value_get_text(current, &link), CORVANE_OK);
  EXPECT_STREQ(link, "myapp://product/42");
  corvane_value_release(current);

  // The slot is emptied inside the test while context is still alive. TearDown's reset runs only
  // after the local context is gone.
  deeplink::resetHandlerState();
  EXPECT_EQ(context.releases, 1) << "emptying the slot releases the caller's context";
}

TEST_F(CInterfaceTest, ValuesReadBackAsMade) {
  Values values;
  // Parsing and printing drops the spaces and keeps the keys, the nesting and the array order.
  corvane_value* dictionary = values.json(R"({"a": [1, "two"], "b": {"c": true}})");
  char* json = nullptr;
  ASSERT_EQ(corvane_value_get_json(dictionary, &json), CORVANE_OK);
  EXPECT_STREQ(json, R"({"a":[1,"two"],"b":{"c":true}})");
  // Text handed out by get_json is owned by the caller and is freed with corvane_string_release.
  corvane_string_release(json);

  bool flag = false;
  EXPECT_EQ(corvane_value_get_boolean(values.add(corvane_value_boolean(true)), &flag), CORVANE_OK);
  EXPECT_TRUE(flag);
  double real = 0;
  EXPECT_EQ(corvane_value_get_double(values.add(corvane_value_double(9.5)), &real), CORVANE_OK);
  EXPECT_EQ(real, 9.5);
  int32_t small = 0;
  EXPECT_EQ(corvane_value_get_int32(values.add(corvane_value_int32(-7)), &small), CORVANE_OK);
  EXPECT_EQ(small, -7);
  const void* data = nullptr;
  size_t size = 0;
  // A size is passed, so the embedded NUL is kept and all 3 bytes come back.
  EXPECT_EQ(corvane_value_get_bytes(values.add(corvane_value_bytes("a\0b", 3)), &data, &size),
            CORVANE_OK);
  EXPECT_EQ(std::string(static_cast<const char*>(data), size), std::string("a\0b", 3));
  corvane_value* nullText = nullptr;
  // A null text pointer is accepted and makes a null-kind value, not an error.
  ASSERT_EQ(corvane_value_text(nullptr, &nullText), CORVANE_OK);
  EXPECT_EQ(corvane_value_get_kind(values.add(nullText)), CORVANE_VALUE_NULL);
  // An integer value has no JSON form here and gives a kind error.
  EXPECT_EQ(corvane_value_get_json(values.add(corvane_value_int64(1)), &json),
            CORVANE_ERROR_VALUE_KIND);
}

}  // namespace
}  // namespace corvane
