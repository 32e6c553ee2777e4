#include "corvane/value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/text.h"

namespace corvane {
namespace {

// Powers of two are exact in a double; these bound the integers an int64_t can hold.
constexpr double kTwoToThe63 = 9223372036854775808.0;

template <class Integer>
std::optional<Integer> integerFromInt64(int64_t number) {
  if (number < std::numeric_limits<Integer>::min() ||
      number > std::numeric_limits<Integer>::max()) {
    return std::nullopt;
  }
  return static_cast<Integer>(number);
}

std::optional<int64_t> int64FromDouble(double number) {
  if (!std::isfinite(number) || std::trunc(number) != number) return std::nullopt;
  if (number < -kTwoToThe63 || number >= kTwoToThe63) return std::nullopt;
  return static_cast<int64_t>(number);
}

template <class Integer>
std::optional<double> doubleFromInteger(Integer number) {
  auto converted = static_cast<double>(number);
  // A double at or past 2^63 (or 2^64) would make the conversion back undefined.
  if (converted >= (std::is_signed_v<Integer> ? kTwoToThe63 : 2 * kTwoToThe63)) return std::nullopt;
  if (static_cast<Integer>(converted) != number) return std::nullopt;
  return converted;
}

std::string shortestDecimal(double number) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
  return std::string(buffer, end);
}

std::string shortestDecimal(float number) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
  return std::string(buffer, end);
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Inside a list or dictionary texts are quoted, at the top level they are not.
std::string nestedDescription(const Value& value) {
  if (const std::string* text = value.text()) return quoted(*text);
  return value.description();
}

}  // namespace

std::optional<int32_t> JsonNumber::int32() const {
  std::optional<int64_t> wide = int64();
  if (!wide) return std::nullopt;
  return integerFromInt64<int32_t>(*wide);
}

std::optional<int64_t> JsonNumber::int64() const {
  if (auto* number = std::get_if<int64_t>(&number_)) return *number;
  if (auto* number = std::get_if<uint64_t>(&number_)) {
    if (*number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(*number);
  }
  return int64FromDouble(std::get<double>(number_));
}

std::optional<double> JsonNumber::real() const {
  if (auto* number = std::get_if<int64_t>(&number_)) return doubleFromInteger(*number);
  if (auto* number = std::get_if<uint64_t>(&number_)) return doubleFromInteger(*number);
  return std::get<double>(number_);
}

Dictionary::Dictionary() = default;
Dictionary::Dictionary(std::initializer_list<std::pair<std::string, Value>> entries) {
  for (const auto& [key, value] : entries) set(key, value);
}
Dictionary::Dictionary(const Dictionary&) = default;
Dictionary::Dictionary(Dictionary&&) noexcept = default;
Dictionary& Dictionary::operator=(const Dictionary&) = default;
Dictionary& Dictionary::operator=(Dictionary&&) noexcept = default;
Dictionary::~Dictionary() = default;

Dictionary::const_iterator Dictionary::begin() const { return entries_.begin(); }
Dictionary::const_iterator Dictionary::end() const { return entries_.end(); }
Dictionary::iterator Dictionary::begin() { return entries_.begin(); }
Dictionary::iterator Dictionary::end() { return entries_.end(); }

const Value* Dictionary::find(std::string_view key) const {
  for (const Entry& entry : entries_) {
    if (text::canonicallyEqual(entry.key, key)) return &entry.value;
  }
  return nullptr;
}

Value* Dictionary::find(std::string_view key) {
  return const_cast<Value*>(static_cast<const Dictionary*>(this)->find(key));
}

void Dictionary::set(std::string key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  entries_.push_back(Entry{std::move(key), std::move(value)});
}

bool Dictionary::erase(std::string_view key) {
  auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return text::canonicallyEqual(entry.key, key);
  });
  if (found == entries_.end()) return false;
  entries_.erase(found);
  return true;
}

void Dictionary::merged(const Dictionary& with) {
  for (const Entry& entry : with.entries_) set(entry.key, entry.value);
}

bool operator==(const Dictionary& a, const Dictionary& b) {
  if (a.size() != b.size()) return false;
  for (const Dictionary::Entry& entry : a.entries_) {
    const Value* other = b.find(entry.key);
    if (other == nullptr || !(*other == entry.value)) return false;
  }
  return true;
}

std::optional<bool> Value::boolean() const {
  if (auto* boolean = std::get_if<bool>(&storage_)) return *boolean;
  return std::nullopt;
}

std::optional<int32_t> Value::int32() const {
  std::optional<int64_t> wide = int64();
  if (!wide) return std::nullopt;
  return integerFromInt64<int32_t>(*wide);
}

std::optional<int64_t> Value::int64() const {
  if (auto* number = std::get_if<int32_t>(&storage_)) return *number;
  if (auto* number = std::get_if<int64_t>(&storage_)) return *number;
  if (auto* number = std::get_if<JsonNumber>(&storage_)) return number->int64();
  return std::nullopt;
}

std::optional<double> Value::real() const {
  if (auto* number = std::get_if<double>(&storage_)) return *number;
  if (auto* number = std::get_if<float>(&storage_)) return static_cast<double>(*number);
  if (auto* number = std::get_if<JsonNumber>(&storage_)) return number->real();
  return std::nullopt;
}

const std::string* Value::text() const { return std::get_if<std::string>(&storage_); }
const List* Value::list() const { return std::get_if<List>(&storage_); }
List* Value::list() { return std::get_if<List>(&storage_); }
const Dictionary* Value::dictionary() const { return std::get_if<Dictionary>(&storage_); }
Dictionary* Value::dictionary() { return std::get_if<Dictionary>(&storage_); }
const JsonNumber* Value::jsonNumber() const { return std::get_if<JsonNumber>(&storage_); }

std::shared_ptr<const OpaqueObject> Value::object() const {
  if (auto* object = std::get_if<std::shared_ptr<const OpaqueObject>>(&storage_)) return *object;
  return nullptr;
}

std::string Value::description() const {
  switch (kind()) {
    case Kind::kNull:
      return "<null>";
    case Kind::kBoolean:
      return std::get<bool>(storage_) ? "true" : "false";
    case Kind::kInt32:
      return std::to_string(std::get<int32_t>(storage_));
    case Kind::kInt64:
      return std::to_string(std::get<int64_t>(storage_));
    case Kind::kFloat:
      return shortestDecimal(std::get<float>(storage_));
    case Kind::kDouble:
      return shortestDecimal(std::get<double>(storage_));
    case Kind::kText:
      return std::get<std::string>(storage_);
    case Kind::kList: {
      std::string result = "[";
      for (const Value& element : std::get<List>(storage_)) {
        if (result.size() > 1) result += ", ";
        result += nestedDescription(element);
      }
      return result + "]";
    }
    case Kind::kDictionary: {
      const auto& dictionary = std::get<Dictionary>(storage_);
      if (dictionary.empty()) return "[:]";
      std::string result = "[";
      for (const Dictionary::Entry& entry : dictionary) {
        if (result.size() > 1) result += ", ";
        result += quoted(entry.key) + ": " + nestedDescription(entry.value);
      }
      return result + "]";
    }
    case Kind::kJsonNumber:
      return std::visit(
          [](auto number) {
            if constexpr (std::is_same_v<decltype(number), double>) {
              return shortestDecimal(number);
            } else {
              return std::to_string(number);
            }
          },
          std::get<JsonNumber>(storage_).representation());
    case Kind::kObject: {
      const auto& object = std::get<std::shared_ptr<const OpaqueObject>>(storage_);
      return object ? object->description() : "<null>";
    }
  }
  return {};
}

bool operator==(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  if (const std::string* text = a.text()) return text::canonicallyEqual(*text, *b.text());
  return a.storage_ == b.storage_;
}

}  // namespace corvane
