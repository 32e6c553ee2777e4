#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "corvane/value.h"

// JSON reading and writing of Values. Dictionaries are written in their insertion order and read
// in document order; numbers are read as JsonNumber.
namespace corvane::json {

// The deepest nesting of lists and dictionaries either operation accepts, as the platform's own
// JSON reader does: far past anything the back end or an event carries, and shallow enough that
// no walk of a document can exhaust a thread's stack.
inline constexpr size_t kMaximumDepth = 512;

enum class Style { kCompact, kPretty };

// The JSON text of the value, or an error for a value with no JSON form: an opaque object, a
// NaN or infinite number, a text that is not valid UTF-8, or nesting deeper than `maximumDepth`
// (at most kMaximumDepth).
Result<std::string> write(const Value& value, Style style = Style::kCompact,
                          size_t maximumDepth = kMaximumDepth);

// Writes a JSON text element by element, byte for byte as `write` writes the same value. Inside a
// dictionary, each element follows its key. The first failure ends the writing: nothing may be
// written after it.
class Writer {
 public:
  explicit Writer(Style style, size_t maximumDepth = kMaximumDepth);

  std::optional<Error> value(const Value& value);
  std::optional<Error> dictionary(const Dictionary& dictionary);
  std::optional<Error> text(std::string_view text);
  void integer(int64_t number);
  void boolean(bool boolean);
  std::optional<Error> beginList();
  std::optional<Error> beginDictionary();
  std::optional<Error> key(std::string_view key);
  // Closes the innermost list or dictionary begun.
  void end();
  // A value given as its text in the form CompactObjectReader accepts, written in this writer's
  // style.
  std::optional<Error> compactValue(std::string_view compact);

  // Makes room for a text of this many bytes in all, so that a long one is not copied as it grows.
  void reserve(size_t bytes) { out_.reserve(bytes); }
  std::string take() && { return std::move(out_); }

 private:
  struct Open {
    char close;
    bool empty;
  };

  std::optional<Error> begin(char open, char close);
  // Where the next element goes: after a comma, on a line of its own when pretty; right after a
  // dictionary's key.
  void place();
  void newLine(size_t indentLevel);
  std::string_view keySeparator() const { return pretty_ ? ": " : ":"; }
  void writeReal(double number);
  void writeNumber(int64_t number);
  void writeNumber(uint64_t number);
  void writeNumber(double number);
  void appendEscaped(unsigned char byte);

  const bool pretty_;
  const size_t maximumDepth_;
  std::vector<Open> open_;
  bool afterKey_ = false;
  std::string out_;
};

// Takes apart JSON object texts written exactly as `write` writes them compactly, into the texts of
// each member's key and value: no white space, texts escaped and numbers formed as `write` forms
// them, no deeper nesting than `maximumDepth`, and in every object at most 32 keys, all ASCII,
// none twice (so that `read` would keep every member). Any other text only `read` can take apart:
// such a text may well be JSON. The reader keeps its room from one text to the next: made once
// for many texts, it allocates nothing more once it has met the largest.
class CompactObjectReader {
 public:
  using Members = std::vector<std::pair<std::string_view, std::string_view>>;

  explicit CompactObjectReader(size_t maximumDepth = kMaximumDepth);

  // The members of `object`, valid until the next call; null for a text of any other form.
  const Members* members(std::string_view object);

 private:
  // Room made at once for the keys of an object of an ordinary size.
  static constexpr size_t kUsualKeys = 16;

  size_t maximumDepth_;
  Members members_;
  std::vector<std::string_view> keys_;  // of the objects being read
};

// The value a JSON document holds, or an error describing why the text is not JSON: anything but
// white space after the value makes it no JSON. Nesting deeper than `maximumDepth` (at most
// kMaximumDepth) is refused with an error too.
Result<Value> read(std::string_view document, size_t maximumDepth = kMaximumDepth);

// As read, for a document whose top level must be an object or a list, as the platform's JSON
// reader wants by default: a bare number, text or literal is an error too.
Result<Value> readObjectOrList(std::string_view document, size_t maximumDepth = kMaximumDepth);

// The error domain of both operations.
inline constexpr const char* kErrorDomain = "JSONSerialization";

}  // namespace corvane::json
