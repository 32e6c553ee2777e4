#include "base/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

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

// `enclosing` counts the lists and dictionaries around the value.
Result<Document> toDocument(const Value& value, size_t enclosing, size_t maximumDepth) {
  switch (value.kind()) {
    case Value::Kind::kNull:
      return Document(nullptr);
    case Value::Kind::kBoolean:
      return Document(*value.boolean());
    case Value::Kind::kInt32:
    case Value::Kind::kInt64:
      return Document(*value.int64());
    case Value::Kind::kFloat:
    case Value::Kind::kDouble: {
      double number = *value.real();
      if (!std::isfinite(number))
        return invalid("Invalid number value (NaN or infinity) in JSON write");
      if (value.kind() == Value::Kind::kFloat) number = floatAsWritten(static_cast<float>(number));
      return Document(number);
    }
    case Value::Kind::kJsonNumber:
      return std::visit([](auto number) { return Document(number); },
                        value.jsonNumber()->representation());
    case Value::Kind::kText:
      return Document(*value.text());
    case Value::Kind::kList: {
      if (enclosing >= maximumDepth) {
        return invalid("Invalid value in JSON write: " + tooDeep(maximumDepth));
      }
      Document array = Document::array();
      for (const Value& element : *value.list()) {
        Result<Document> converted = toDocument(element, enclosing + 1, maximumDepth);
        if (!converted) return converted;
        array.push_back(std::move(converted).value());
      }
      return array;
    }
    case Value::Kind::kDictionary: {
      if (enclosing >= maximumDepth) {
        return invalid("Invalid value in JSON write: " + tooDeep(maximumDepth));
      }
      Document object = Document::object();
      for (const Dictionary::Entry& entry : *value.dictionary()) {
        Result<Document> converted = toDocument(entry.value, enclosing + 1, maximumDepth);
        if (!converted) return converted;
        object[entry.key] = std::move(converted).value();
      }
      return object;
    }
    case Value::Kind::kObject:
      return invalid("Invalid type in JSON write (" + value.description() + ")");
  }
  return invalid("Invalid type in JSON write");
}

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
  Result<Document> document = toDocument(value, 0, std::min(maximumDepth, kMaximumDepth));
  if (!document) return document.error();
  try {
    return document.value().dump(style == Style::kPretty ? 2 : -1);
  } catch (const Document::exception& failure) {
    // The only failure left is a text that is not valid UTF-8.
    return invalid(failure.what());
  }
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
