#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "corvane/value.h"

namespace corvane::platform::runtime {

class Object;

// The kinds of value that cross the object runtime.
enum class ValueKind {
  kNull,
  kText,
  kBytes,
  kDictionary,
  kBoolean,
  kDouble,
  kInt64,
  kInt32,
  kCallback,
  kObject,
};

// The name of a kind, as error messages show it.
const char* kindName(ValueKind kind);

// A caller's name (of a class or a selector) in double quotes, as error messages show it: cut to
// its first 200 bytes between characters, with "..." after the quote when cut, so that a message
// never repeats a huge text whole.
std::string quotedName(std::string_view name);

// Raw bytes, kept apart from a text so that a text is always UTF-8.
struct Bytes {
  std::string data;
  friend bool operator==(const Bytes&, const Bytes&) = default;
};

// A callback that takes one text: the runtime's block. It may be called on any thread.
using TextCallback = std::function<void(const std::string&)>;

// One value sent to or returned by a selector.
class RuntimeValue {
 public:
  RuntimeValue() = default;
  static RuntimeValue null() { return RuntimeValue(); }
  static RuntimeValue text(std::string text) { return RuntimeValue(std::move(text)); }
  static RuntimeValue bytes(std::string data) { return RuntimeValue(Bytes{std::move(data)}); }
  static RuntimeValue dictionary(Dictionary dictionary) {
    return RuntimeValue(std::move(dictionary));
  }
  static RuntimeValue boolean(bool value) { return RuntimeValue(value); }
  static RuntimeValue real(double value) { return RuntimeValue(value); }
  static RuntimeValue int64(int64_t value) { return RuntimeValue(value); }
  static RuntimeValue int32(int32_t value) { return RuntimeValue(value); }
  static RuntimeValue callback(TextCallback callback) { return RuntimeValue(std::move(callback)); }
  static RuntimeValue object(std::shared_ptr<Object> object) {
    return RuntimeValue(std::move(object));
  }

  ValueKind kind() const { return static_cast<ValueKind>(storage_.index()); }
  bool isNull() const { return kind() == ValueKind::kNull; }

  // Each reader gives the value only when it is of that kind.
  const std::string* text() const { return std::get_if<std::string>(&storage_); }
  const Bytes* bytes() const { return std::get_if<Bytes>(&storage_); }
  const Dictionary* dictionary() const { return std::get_if<Dictionary>(&storage_); }
  std::optional<bool> boolean() const { return get<bool>(); }
  std::optional<double> real() const { return get<double>(); }
  std::optional<int64_t> int64() const { return get<int64_t>(); }
  std::optional<int32_t> int32() const { return get<int32_t>(); }
  const TextCallback* callback() const { return std::get_if<TextCallback>(&storage_); }
  const std::shared_ptr<Object>* object() const {
    return std::get_if<std::shared_ptr<Object>>(&storage_);
  }

 private:
  using Storage = std::variant<std::monostate, std::string, Bytes, Dictionary, bool, double,
                               int64_t, int32_t, TextCallback, std::shared_ptr<Object>>;

  template <class T>
  explicit RuntimeValue(T value) : storage_(std::in_place_type<T>, std::move(value)) {}

  template <class T>
  std::optional<T> get() const {
    const T* value = std::get_if<T>(&storage_);
    return value ? std::optional<T>(*value) : std::nullopt;
  }

  Storage storage_;
};

}  // namespace corvane::platform::runtime
