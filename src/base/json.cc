#include "base/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"

namespace corvane::json {
namespace {

using Document = nlohmann::ordered_json;

constexpr int64_t kInvalidValueCode = 3840;

Error invalid(std::string description) {
  return Error(kErrorDomain, kInvalidValueCode, std::move(description));
}

Error unreadable(std::string_view why) {
  return invalid("The data couldn't be read because it isn't in the correct format. " +
                 std::string(why));
}

std::string tooDeep(size_t maximumDepth) {
  return "Nesting deeper than " + std::to_string(maximumDepth) + " levels.";
}

// Written as the shortest decimal that reads back as the same float, so 0.1f is 0.1.
double floatAsWritten(float number) {
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
  double widened = 0;
  std::from_chars(buffer, end, widened);
  return widened;
}

// Writes a value's JSON text straight into one string, byte for byte as the JSON library's own
// serialiser writes the same document (the back end has always received its bytes): numbers in
// its forms, texts escaped as it escapes them, pretty-printing indented by two spaces.
class Writer {
 public:
  Writer(Style style, size_t maximumDepth)
      : pretty_(style == Style::kPretty), maximumDepth_(maximumDepth) {}

  // `enclosing` counts the lists and dictionaries around the value.
  std::optional<Error> write(const Value& value, size_t enclosing) {
    switch (value.kind()) {
      case Value::Kind::kNull:
        out_ += "null";
        return std::nullopt;
      case Value::Kind::kBoolean:
        out_ += *value.boolean() ? "true" : "false";
        return std::nullopt;
      case Value::Kind::kInt32:
      case Value::Kind::kInt64:
        writeInteger(*value.int64());
        return std::nullopt;
      case Value::Kind::kFloat:
      case Value::Kind::kDouble: {
        double number = *value.real();
        if (!std::isfinite(number)) {
          return invalid("Invalid number value (NaN or infinity) in JSON write");
        }
        if (value.kind() == Value::Kind::kFloat)
          number = floatAsWritten(static_cast<float>(number));
        writeReal(number);
        return std::nullopt;
      }
      case Value::Kind::kJsonNumber:
        std::visit([this](auto number) { writeNumber(number); },
                   value.jsonNumber()->representation());
        return std::nullopt;
      case Value::Kind::kText:
        return writeText(*value.text());
      case Value::Kind::kList:
        return writeList(*value.list(), enclosing);
      case Value::Kind::kDictionary:
        return writeDictionary(*value.dictionary(), enclosing);
      case Value::Kind::kObject:
        return invalid("Invalid type in JSON write (" + value.description() + ")");
    }
    return invalid("Invalid type in JSON write");
  }

  std::string take() && { return std::move(out_); }

 private:
  std::optional<Error> writeList(const List& list, size_t enclosing) {
    return writeContainer(list, '[', ']', enclosing,
                          [&](const Value& element) { return write(element, enclosing + 1); });
  }

  std::optional<Error> writeDictionary(const Dictionary& dictionary, size_t enclosing) {
    return writeContainer(dictionary, '{', '}', enclosing,
                          [&](const Dictionary::Entry& entry) -> std::optional<Error> {
                            if (std::optional<Error> failure = writeText(entry.key)) return failure;
                            out_ += pretty_ ? ": " : ":";
                            return write(entry.value, enclosing + 1);
                          });
  }

  // The brackets around the elements, separated by commas; each on a line of its own when pretty.
  template <class Elements, class WriteElement>
  std::optional<Error> writeContainer(const Elements& elements, char open, char close,
                                      size_t enclosing, WriteElement writeElement) {
    if (enclosing >= maximumDepth_) {
      return invalid("Invalid value in JSON write: " + tooDeep(maximumDepth_));
    }
    out_ += open;
    if (elements.empty()) {
      out_ += close;
      return std::nullopt;
    }
    bool first = true;
    for (const auto& element : elements) {
      if (!first) out_ += ',';
      first = false;
      newLine(enclosing + 1);
      if (std::optional<Error> failure = writeElement(element)) return failure;
    }
    newLine(enclosing);
    out_ += close;
    return std::nullopt;
  }

  void newLine(size_t indentLevel) {
    if (!pretty_) return;
    out_ += '\n';
    out_.append(2 * indentLevel, ' ');
  }

  void writeInteger(int64_t number) { appendChars(number); }
  void writeNumber(int64_t number) { appendChars(number); }
  void writeNumber(uint64_t number) { appendChars(number); }
  // The library writes a JSON number that holds no finite double as null.
  void writeNumber(double number) {
    if (std::isfinite(number)) {
      writeReal(number);
    } else {
      out_ += "null";
    }
  }

  template <class Integer>
  void appendChars(Integer number) {
    char digits[24];
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
    out_.append(digits, end);
  }

  // The library's own shortest round-trip form (e.g. 1.0, 1e+100), which std::to_chars does not
  // reproduce.
  void writeReal(double number) {
    char digits[64];
    char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, number);
    out_.append(digits, end);
  }

  // One pass: ASCII runs are copied whole, escapes written, multi-byte sequences checked.
  std::optional<Error> writeText(const std::string& text) {
    out_ += '"';
    size_t copied = 0;
    for (size_t i = 0; i < text.size();) {
      auto byte = static_cast<unsigned char>(text[i]);
      if (byte >= 0x80) {
        ptrdiff_t length = text::wellFormedLengthAt(text, i);
        if (length < 0) return malformedText(text);
        i += static_cast<size_t>(length);
      } else if (byte >= 0x20 && byte != '"' && byte != '\\') {
        ++i;
      } else {
        out_.append(text, copied, i - copied);
        appendEscaped(byte);
        copied = ++i;
      }
    }
    out_.append(text, copied, std::string::npos);
    out_ += '"';
    return std::nullopt;
  }

  void appendEscaped(unsigned char byte) {
    switch (byte) {
      case '"':
        out_ += "\\\"";
        return;
      case '\\':
        out_ += "\\\\";
        return;
      case '\b':
        out_ += "\\b";
        return;
      case '\f':
        out_ += "\\f";
        return;
      case '\n':
        out_ += "\\n";
        return;
      case '\r':
        out_ += "\\r";
        return;
      case '\t':
        out_ += "\\t";
        return;
      default: {
        constexpr const char* kHex = "0123456789abcdef";
        out_ += "\\u00";
        out_ += kHex[byte >> 4];
        out_ += kHex[byte & 0x0F];
      }
    }
  }

  // The library's own words for where the text goes wrong.
  static Error malformedText(const std::string& text) {
    try {
      static_cast<void>(Document(text).dump());
    } catch (const Document::exception& failure) {
      return invalid(failure.what());
    }
    return invalid("Invalid UTF-8 text in JSON write");
  }

  const bool pretty_;
  const size_t maximumDepth_;
  std::string out_;
};

// Builds the Value of a document from the parser's events, keeping the lists and dictionaries
// still open on a stack of its own and refusing to open one past the maximum depth.
class ValueBuilder {
 public:
  explicit ValueBuilder(size_t maximumDepth) : maximumDepth_(maximumDepth) {}

  bool null() { return add(Value()); }
  bool boolean(bool boolean) { return add(Value(boolean)); }
  bool number_integer(int64_t number) { return add(Value(JsonNumber(number))); }
  bool number_unsigned(uint64_t number) { return add(Value(JsonNumber(number))); }
  bool number_float(double number, const std::string&) { return add(Value(JsonNumber(number))); }
  bool string(std::string& text) { return add(Value(std::move(text))); }
  bool binary(Document::binary_t&) { return false; }  // JSON text has no binary values
  bool start_object(size_t) { return open(Value(Dictionary())); }
  bool key(std::string& key) {
    open_.back().key = std::move(key);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(size_t) { return open(Value(List())); }
  bool end_array() { return close(); }
  bool parse_error(size_t, const std::string&, const Document::exception& failure) {
    error_ = failure.what();
    return false;
  }

  // The document's value once parsing succeeded; otherwise why it failed.
  Result<Value> finish(bool parsed) && {
    if (!parsed) return unreadable(error_);
    return std::move(root_);
  }

 private:
  struct Open {
    Value container;
    std::string key;  // of the next member, for a dictionary
  };

  bool add(Value value) {
    if (open_.empty()) {
      root_ = std::move(value);
    } else if (List* list = open_.back().container.list()) {
      list->push_back(std::move(value));
    } else {
      open_.back().container.dictionary()->set(std::move(open_.back().key), std::move(value));
    }
    return true;
  }

  bool open(Value container) {
    if (open_.size() >= maximumDepth_) {
      error_ = tooDeep(maximumDepth_);
      return false;
    }
    open_.push_back({std::move(container), {}});
    return true;
  }

  bool close() {
    Value done = std::move(open_.back().container);
    open_.pop_back();
    return add(std::move(done));
  }

  size_t maximumDepth_;
  std::vector<Open> open_;
  Value root_;
  std::string error_;
};

}  // namespace

Result<std::string> write(const Value& value, Style style, size_t maximumDepth) {
  Writer writer(style, std::min(maximumDepth, kMaximumDepth));
  if (std::optional<Error> failure = writer.write(value, 0)) return *std::move(failure);
  return std::move(writer).take();
}

Result<Value> read(std::string_view text, size_t maximumDepth) {
  // The parser takes a NUL byte for the end of the text; JSON has none outside escapes.
  if (size_t nul = text.find('\0'); nul != std::string_view::npos) {
    return unreadable("Unexpected NUL byte at offset " + std::to_string(nul) + ".");
  }
  ValueBuilder builder(std::min(maximumDepth, kMaximumDepth));
  bool parsed = Document::sax_parse(text, &builder);
  return std::move(builder).finish(parsed);
}

Result<Value> readObjectOrList(std::string_view document, size_t maximumDepth) {
  Result<Value> value = read(document, maximumDepth);
  if (!value) return value;
  Value::Kind kind = value.value().kind();
  if (kind == Value::Kind::kDictionary || kind == Value::Kind::kList) return value;
  return invalid(
      "JSON text did not start with array or object and option to allow fragments not set.");
}

}  // namespace corvane::json
