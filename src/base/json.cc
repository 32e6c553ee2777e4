#include "base/json.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace corvane::json {
namespace {

using Document = nlohmann::ordered_json;

constexpr int64_t kInvalidValueCode = 3840;

Error invalid(std::string description) {
  return Error(kErrorDomain, kInvalidValueCode, std::move(description));
}

// Written as the shortest decimal that reads back as the same float, so 0.1f is 0.1.
double floatAsWritten(float number) {
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
  double widened = 0;
  std::from_chars(buffer, end, widened);
  return widened;
}

Result<Document> toDocument(const Value& value) {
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
      Document array = Document::array();
      for (const Value& element : *value.list()) {
        Result<Document> converted = toDocument(element);
        if (!converted) return converted;
        array.push_back(std::move(converted).value());
      }
      return array;
    }
    case Value::Kind::kDictionary: {
      Document object = Document::object();
      for (const Dictionary::Entry& entry : *value.dictionary()) {
        Result<Document> converted = toDocument(entry.value);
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

Value fromDocument(const Document& document) {
  switch (document.type()) {
    case Document::value_t::null:
    case Document::value_t::discarded:
      return Value();
    case Document::value_t::boolean:
      return Value(document.get<bool>());
    case Document::value_t::number_integer:
      return Value(JsonNumber(document.get<int64_t>()));
    case Document::value_t::number_unsigned:
      return Value(JsonNumber(document.get<uint64_t>()));
    case Document::value_t::number_float:
      return Value(JsonNumber(document.get<double>()));
    case Document::value_t::string:
      return Value(document.get<std::string>());
    case Document::value_t::array: {
      List list;
      list.reserve(document.size());
      for (const Document& element : document) list.push_back(fromDocument(element));
      return Value(std::move(list));
    }
    case Document::value_t::object: {
      Dictionary dictionary;
      for (const auto& [key, element] : document.items())
        dictionary.set(key, fromDocument(element));
      return Value(std::move(dictionary));
    }
    case Document::value_t::binary:
      break;
  }
  return Value();
}

}  // namespace

Result<std::string> write(const Value& value, Style style) {
  Result<Document> document = toDocument(value);
  if (!document) return document.error();
  try {
    return document.value().dump(style == Style::kPretty ? 2 : -1);
  } catch (const Document::exception& failure) {
    // The only failure left is a text that is not valid UTF-8.
    return invalid(failure.what());
  }
}

Result<Value> read(std::string_view text) {
  try {
    return fromDocument(Document::parse(text));
  } catch (const Document::exception& failure) {
    return invalid(
        std::string("The data couldn't be read because it isn't in the correct format. ") +
        failure.what());
  }
}

Result<Value> readObjectOrList(std::string_view document) {
  Result<Value> value = read(document);
  if (!value) return value;
  Value::Kind kind = value.value().kind();
  if (kind == Value::Kind::kDictionary || kind == Value::Kind::kList) return value;
  return invalid(
      "JSON text did not start with array or object and option to allow fragments not set.");
}

}  // namespace corvane::json
