/*
 * Tests the runtime class layer, which maps selectors to typed C++ lambdas. A class registered in
 * a ClassTable gets initialisers, instance methods and class methods. Messages carry RuntimeValue
 * arguments that are converted to each lambda's parameter types, and every send returns an Outcome
 * with a status, a message and a result value. The tests pin down which values convert, how null
 * maps to absent or empty parameters, and that a refused message leaves the object untouched.
 */
#include "platform/runtime/runtime_class.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/class_table.h"

namespace corvane::platform::runtime {
namespace {

// Plain state held by instances of the Note class; textOf: reaches it through Instance<Note>.
struct Note {
  std::string text;
  int32_t count = 0;
};

// A class that takes every kind of value once.
class RuntimeClassTest : public testing::Test {
 protected:
  // table_ is declared before note_, so the table already exists when addClass runs, and note_
  // refers to the class the table keeps.
  RuntimeClassTest() : note_(table_.addClass("Note")) {
    // Each lambda's parameter list fixes how many arguments its selector takes and which value
    // kinds it accepts.
    note_.addInitialiser<Note>("initWithText:count:", [](std::string text, int32_t count) {
      return std::make_shared<Note>(Note{std::move(text), count});
    });
    note_.addInstanceMethod<Note>("text", [](Note& self) { return self.text; });
    note_.addInstanceMethod<Note>("setText:",
                                  [](Note& self, std::string text) { self.text = text; });
    note_.addInstanceMethod<Note>("count", [](Note& self) { return self.count; });
    // Optional parameters let null arrive as nullopt. Plain parameters take null only where a test
    // below shows it.
    note_.addClassMethod("describe:", [](std::optional<Dictionary> data) {
      return data ? Value(*data).description() : std::string("absent");
    });
    note_.addClassMethod("optionalText:", [](std::optional<std::string> text) {
      return text ? "text " + *text : std::string("absent");
    });
    note_.addClassMethod("sum:with:flag:",
                         [](int64_t a, double b, bool flag) { return flag ? a + b : -1.0; });
    note_.addClassMethod("call:with:", [](TextCallback callback, std::string text) {
      if (callback) callback(text);
      return static_cast<bool>(callback);
    });
    // An object argument arrives as the shared Object. Only a Note instance yields text; anything
    // else gives an absent result.
    note_.addClassMethod("textOf:", [](std::shared_ptr<Object> note) -> std::optional<std::string> {
      auto* instance = dynamic_cast<Instance<Note>*>(note.get());
      return instance ? std::optional(instance->value().text) : std::nullopt;
    });
    note_.addClassMethod("length:",
                         [](Bytes bytes) { return static_cast<int64_t>(bytes.data.size()); });
  }

  // Returns null when the initialiser is refused, after recording the failure together with its
  // message.
  std::shared_ptr<Object> makeNote(std::string text, int32_t count) {
    Outcome made = note_.makeInstance(
        "initWithText:count:", {RuntimeValue::text(std::move(text)), RuntimeValue::int32(count)});
    EXPECT_TRUE(made.ok()) << made.message;
    // object() is checked before it is dereferenced, so a result holding no object gives null.
    return made.value.object() ? *made.value.object() : nullptr;
  }

  ClassTable table_;
  RuntimeClass& note_;
};

TEST_F(RuntimeClassTest, AnInstanceAnswersItsSelectorsWithItsOwnState) {
  std::shared_ptr<Object> note = makeNote("first", 3);
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(&note->runtimeClass(), &note_);

  EXPECT_TRUE(RuntimeClass::sendToObject(*note, "setText:", {RuntimeValue::text("second")}).ok());
  Outcome text = RuntimeClass::sendToObject(*note, "text", {});
  ASSERT_TRUE(text.ok());
  ASSERT_NE(text.value.text(), nullptr);
  EXPECT_EQ(*text.value.text(), "second");
  EXPECT_EQ(RuntimeClass::sendToObject(*note, "count", {}).value.int32(), 3);

  // The instance is passed back to a class method as an argument and reaches its current text.
  Outcome passed = note_.sendToClass("textOf:", {RuntimeValue::object(note)});
  ASSERT_NE(passed.value.text(), nullptr);
  EXPECT_EQ(*passed.value.text(), "second") << "an object travels as an argument";
}

TEST_F(RuntimeClassTest, NullStandsInForAbsentOrEmptyValuesOnly) {
  std::shared_ptr<Object> note = makeNote("kept", 1);
  ASSERT_NE(note, nullptr);
  // setText: takes a plain std::string, so null turns into the empty text rather than a refusal.
  EXPECT_TRUE(RuntimeClass::sendToObject(*note, "setText:", {RuntimeValue::null()}).ok());
  EXPECT_EQ(*RuntimeClass::sendToObject(*note, "text", {}).value.text(), "")
      << "a null text arrives as the empty text";

  struct Case {
    const char* selector;
    RuntimeValue argument;
    std::string expected;
  };
  // An empty text is a value, not an absence: optionalText: answers "text " for it but "absent"
  // for null. The dictionary {k: 1} describes as ["k": 1].
  std::vector<Case> cases = {
      {"describe:", RuntimeValue::null(), "absent"},
      {"describe:", RuntimeValue::dictionary(Dictionary{{"k", 1}}), R"(["k": 1])"},
      {"optionalText:", RuntimeValue::null(), "absent"},
      {"optionalText:", RuntimeValue::text(""), "text "},
      {"textOf:", RuntimeValue::null(), ""},
  };
  for (const Case& c : cases) {
    Outcome outcome = note_.sendToClass(c.selector, {c.argument});
    ASSERT_TRUE(outcome.ok()) << c.selector << ": " << outcome.message;
    // A non-text result, such as the null from textOf:, reads as the empty text here, and the
    // check after the loop tells null apart.
    std::string got = outcome.value.text() ? *outcome.value.text() : "";
    EXPECT_EQ(got, c.expected) << c.selector;
  }
  EXPECT_TRUE(note_.sendToClass("textOf:", {RuntimeValue::null()}).value.isNull())
      << "an absent optional result is null";
  // A null Bytes argument is the empty byte string, length 0. In "a\0b" the embedded NUL counts,
  // giving 3.
  EXPECT_EQ(note_.sendToClass("length:", {RuntimeValue::null()}).value.int64(), 0);
  EXPECT_EQ(
      note_.sendToClass("length:", {RuntimeValue::bytes(std::string("a\0b", 3))}).value.int64(), 3);
}

TEST_F(RuntimeClassTest, NumbersBooleansAndCallbacksArriveAsSent) {
  // 1 << 40 is 1099511627776, and adding 0.5 gives 1099511627776.5 exactly, well within a double's
  // 53-bit precision, so the int64 reaches the lambda unchanged.
  Outcome sum =
      note_.sendToClass("sum:with:flag:", {RuntimeValue::int64(int64_t{1} << 40),
                                           RuntimeValue::real(0.5), RuntimeValue::boolean(true)});
  ASSERT_TRUE(sum.ok()) << sum.message;
  EXPECT_EQ(sum.value.real(), 1099511627776.5);

  std::vector<std::string> received;
  // The callback runs during the send, so received is already filled when the call returns.
  Outcome called = note_.sendToClass(
      "call:with:",
      {RuntimeValue::callback([&](const std::string& text) { received.push_back(text); }),
       RuntimeValue::text("link")});
  EXPECT_EQ(called.value.boolean(), true);
  EXPECT_EQ(received, std::vector<std::string>{"link"});
  EXPECT_EQ(note_.sendToClass("call:with:", {RuntimeValue::null(), RuntimeValue::text("x")})
                .value.boolean(),
            false)
      << "a null callback arrives as no callback";
}

TEST_F(RuntimeClassTest, AMessageThatDoesNotFitIsRefusedWithItsReason) {
  std::shared_ptr<Object> note = makeNote("n", 1);
  ASSERT_NE(note, nullptr);
  struct Case {
    const char* name;
    Outcome outcome;
    Status status;
  };
  // Every call runs while the vector is built. Kinds are matched strictly: even 1 sent as an int64
  // is refused for an int32 parameter, and null is refused for a number.
  std::vector<Case> cases = {
      {"unknown class selector", note_.sendToClass("text", {}), Status::kUnknownSelector},
      {"instance selector sent to the class",
       note_.sendToClass("setText:", {RuntimeValue::text("")}), Status::kUnknownSelector},
      {"class selector sent to an instance",
       RuntimeClass::sendToObject(*note, "describe:", {RuntimeValue::null()}),
       Status::kUnknownSelector},
      {"unregistered initialiser", note_.makeInstance("init", {}), Status::kUnknownSelector},
      {"too few arguments", note_.sendToClass("sum:with:flag:", {RuntimeValue::int64(1)}),
       Status::kArgumentCount},
      {"too many arguments",
       RuntimeClass::sendToObject(*note, "text", {RuntimeValue::text("extra")}),
       Status::kArgumentCount},
      {"a 64-bit integer where a 32-bit one is taken",
       note_.makeInstance("initWithText:count:", {RuntimeValue::text("t"), RuntimeValue::int64(1)}),
       Status::kArgumentKind},
      {"null where a number is taken",
       note_.sendToClass("sum:with:flag:", {RuntimeValue::null(), RuntimeValue::real(1),
                                            RuntimeValue::boolean(true)}),
       Status::kArgumentKind},
      {"a text where a dictionary is taken",
       note_.sendToClass("describe:", {RuntimeValue::text("{}")}), Status::kArgumentKind},
      {"bytes where a text is taken",
       RuntimeClass::sendToObject(*note, "setText:", {RuntimeValue::bytes("x")}),
       Status::kArgumentKind},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.outcome.status, c.status) << c.name;
    EXPECT_FALSE(c.outcome.message.empty()) << c.name;
    EXPECT_TRUE(c.outcome.value.isNull()) << c.name;
  }
  // The refused setText: with bytes left the text as it was made.
  EXPECT_EQ(*RuntimeClass::sendToObject(*note, "text", {}).value.text(), "n")
      << "a refused message changes nothing";
}

// Adding a name twice returns the existing class, and lookup is exact: case matters and the empty
// name finds nothing.
TEST(ClassTable, FindsClassesByTheirExactName) {
  ClassTable table;
  RuntimeClass& added = table.addClass("Corvane");
  EXPECT_EQ(&table.addClass("Corvane"), &added) << "adding again gives the same class";
  EXPECT_EQ(table.find("Corvane"), &added);
  EXPECT_EQ(table.find("corvane"), nullptr);
  EXPECT_EQ(table.find(""), nullptr);
}

}  // namespace
}  // namespace corvane::platform::runtime
