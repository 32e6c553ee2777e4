#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/runtime_value.h"

namespace corvane::platform::runtime {

class RuntimeClass;

// An instance made through the runtime: it knows its class, whose instance selectors it answers.
class Object {
 public:
  explicit Object(const RuntimeClass& runtimeClass) : class_(&runtimeClass) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const RuntimeClass& runtimeClass() const { return *class_; }

 private:
  const RuntimeClass* class_;
};

// An instance holding one object of type T.
template <class T>
class Instance final : public Object {
 public:
  Instance(const RuntimeClass& runtimeClass, std::shared_ptr<T> value)
      : Object(runtimeClass), value_(std::move(value)) {}
  T& value() const { return *value_; }
  const std::shared_ptr<T>& shared() const { return value_; }

 private:
  std::shared_ptr<T> value_;
};

// The object holding `value` as an instance of the class; null for no value.
template <class T>
std::shared_ptr<Object> instanceOf(const RuntimeClass& runtimeClass, std::shared_ptr<T> value) {
  if (value == nullptr) return nullptr;
  return std::make_shared<Instance<T>>(runtimeClass, std::move(value));
}

// What the object holds when it is an instance holding a T; null otherwise (or for no object).
template <class T>
std::shared_ptr<T> heldBy(const std::shared_ptr<Object>& object) {
  auto* instance = dynamic_cast<Instance<T>*>(object.get());
  return instance != nullptr ? instance->shared() : nullptr;
}

// Why a message was not delivered.
enum class Status {
  kOk,
  kUnknownClass,
  kUnknownSelector,
  kArgumentCount,
  kArgumentKind,
};

// What a message gave back: the result, or the reason it was not delivered.
struct Outcome {
  Status status = Status::kOk;
  RuntimeValue value;
  std::string message;  // empty when delivered

  bool ok() const { return status == Status::kOk; }
  static Outcome failure(Status status, std::string message) {
    return Outcome{status, RuntimeValue(), std::move(message)};
  }
};

namespace detail {

// How one C++ parameter type is taken from a runtime value: which kind it wants, and whether a
// null value stands in for it (a null text arrives as the empty text, a null dictionary, text,
// callback or object as absent).
template <class T>
struct Parameter;

template <class T, ValueKind kKind>
struct Plain {
  static constexpr ValueKind kind = kKind;
  static std::optional<T> from(const RuntimeValue& value) {
    if constexpr (kKind == ValueKind::kBoolean) return value.boolean();
    if constexpr (kKind == ValueKind::kDouble) return value.real();
    if constexpr (kKind == ValueKind::kInt64) return value.int64();
    if constexpr (kKind == ValueKind::kInt32) return value.int32();
  }
};
template <>
struct Parameter<bool> : Plain<bool, ValueKind::kBoolean> {};
template <>
struct Parameter<double> : Plain<double, ValueKind::kDouble> {};
template <>
struct Parameter<int64_t> : Plain<int64_t, ValueKind::kInt64> {};
template <>
struct Parameter<int32_t> : Plain<int32_t, ValueKind::kInt32> {};

template <>
struct Parameter<std::string> {
  static constexpr ValueKind kind = ValueKind::kText;
  static std::optional<std::string> from(const RuntimeValue& value) {
    if (value.isNull()) return std::string();
    const std::string* text = value.text();
    return text ? std::optional<std::string>(*text) : std::nullopt;
  }
};
template <>
struct Parameter<std::optional<std::string>> {
  static constexpr ValueKind kind = ValueKind::kText;
  static std::optional<std::optional<std::string>> from(const RuntimeValue& value) {
    if (value.isNull()) return std::optional<std::string>();
    const std::string* text = value.text();
    return text ? std::optional(std::optional<std::string>(*text)) : std::nullopt;
  }
};
template <>
struct Parameter<Bytes> {
  static constexpr ValueKind kind = ValueKind::kBytes;
  static std::optional<Bytes> from(const RuntimeValue& value) {
    if (value.isNull()) return Bytes();
    const Bytes* bytes = value.bytes();
    return bytes ? std::optional<Bytes>(*bytes) : std::nullopt;
  }
};
template <>
struct Parameter<std::optional<Dictionary>> {
  static constexpr ValueKind kind = ValueKind::kDictionary;
  static std::optional<std::optional<Dictionary>> from(const RuntimeValue& value) {
    if (value.isNull()) return std::optional<Dictionary>();
    const Dictionary* dictionary = value.dictionary();
    return dictionary ? std::optional(std::optional<Dictionary>(*dictionary)) : std::nullopt;
  }
};
template <>
struct Parameter<TextCallback> {
  static constexpr ValueKind kind = ValueKind::kCallback;
  static std::optional<TextCallback> from(const RuntimeValue& value) {
    if (value.isNull()) return TextCallback();
    const TextCallback* callback = value.callback();
    return callback ? std::optional<TextCallback>(*callback) : std::nullopt;
  }
};
template <>
struct Parameter<std::shared_ptr<Object>> {
  static constexpr ValueKind kind = ValueKind::kObject;
  static std::optional<std::shared_ptr<Object>> from(const RuntimeValue& value) {
    if (value.isNull()) return std::shared_ptr<Object>();
    const std::shared_ptr<Object>* object = value.object();
    return object ? std::optional<std::shared_ptr<Object>>(*object) : std::nullopt;
  }
};

template <class T>
using Bare = std::remove_cvref_t<T>;

// The runtime value of a C++ result.
inline RuntimeValue resultValue(std::string text) { return RuntimeValue::text(std::move(text)); }
inline RuntimeValue resultValue(std::optional<std::string> text) {
  return text ? RuntimeValue::text(std::move(*text)) : RuntimeValue();
}
inline RuntimeValue resultValue(Dictionary dictionary) {
  return RuntimeValue::dictionary(std::move(dictionary));
}
inline RuntimeValue resultValue(bool value) { return RuntimeValue::boolean(value); }
inline RuntimeValue resultValue(double value) { return RuntimeValue::real(value); }
inline RuntimeValue resultValue(int64_t value) { return RuntimeValue::int64(value); }
inline RuntimeValue resultValue(int32_t value) { return RuntimeValue::int32(value); }
inline RuntimeValue resultValue(TextCallback callback) {
  return callback ? RuntimeValue::callback(std::move(callback)) : RuntimeValue();
}
inline RuntimeValue resultValue(std::shared_ptr<Object> object) {
  return object ? RuntimeValue::object(std::move(object)) : RuntimeValue();
}

}  // namespace detail

// A class of the runtime: its class selectors, its initialisers (class selectors that make an
// instance) and the selectors its instances answer. Built once, then only read.
class RuntimeClass {
 public:
  explicit RuntimeClass(std::string name) : name_(std::move(name)) {}
  RuntimeClass(const RuntimeClass&) = delete;
  RuntimeClass& operator=(const RuntimeClass&) = delete;

  const std::string& name() const { return name_; }

  // A selector sent to the class: `function` takes the arguments as C++ values.
  template <class Function>
  void addClassMethod(std::string selector, Function function) {
    addClassFrom(std::move(selector), std::function(std::move(function)));
  }

  // An initialiser of instances holding a T: `function` makes the T from the arguments, or none
  // (the initialiser then gives a null object).
  template <class T, class Function>
  void addInitialiser(std::string selector, Function function) {
    addInitialiserFrom<T>(std::move(selector), std::function(std::move(function)));
  }

  // A selector answered by instances holding a T: `function` takes the T first.
  template <class T, class Function>
  void addInstanceMethod(std::string selector, Function function) {
    addInstanceFrom<T>(std::move(selector), std::function(std::move(function)));
  }

  // A text property of instances holding a T: a getter and a setter selector over its accessors.
  template <class T>
  void addTextProperty(std::string getter, std::string setter, const std::string& (T::*get)() const,
                       void (T::*set)(std::string)) {
    addInstanceMethod<T>(std::move(getter), [get](T& self) { return (self.*get)(); });
    addInstanceMethod<T>(std::move(setter),
                         [set](T& self, std::string value) { (self.*set)(std::move(value)); });
  }

  Outcome sendToClass(std::string_view selector, const std::vector<RuntimeValue>& arguments) const;
  Outcome makeInstance(std::string_view selector, const std::vector<RuntimeValue>& arguments) const;
  static Outcome sendToObject(Object& receiver, std::string_view selector,
                              const std::vector<RuntimeValue>& arguments);

 private:
  struct Method {
    std::vector<ValueKind> parameters;
    // Called with the arguments already checked against `parameters`.
    std::function<RuntimeValue(Object* receiver, const std::vector<RuntimeValue>& arguments)> call;
  };
  using MethodTable = std::map<std::string, Method, std::less<>>;

  // Turns the typed function into a method that checks and converts each argument.
  template <class Result, class... Arguments, class Call>
  static Method method(Call call) {
    Method method;
    method.parameters = {detail::Parameter<detail::Bare<Arguments>>::kind...};
    method.call = [call = std::move(call)](Object* receiver,
                                           const std::vector<RuntimeValue>& arguments) {
      return invoke<Result, Arguments...>(call, receiver, arguments,
                                          std::index_sequence_for<Arguments...>());
    };
    return method;
  }

  template <class Result, class... Arguments, class Call, size_t... kIndex>
  static RuntimeValue invoke(const Call& call, Object* receiver,
                             const std::vector<RuntimeValue>& arguments,
                             std::index_sequence<kIndex...>) {
    // Every argument has been checked, so each conversion gives a value.
    if constexpr (std::is_void_v<Result>) {
      call(receiver, *detail::Parameter<detail::Bare<Arguments>>::from(arguments[kIndex])...);
      return RuntimeValue();
    } else {
      return detail::resultValue(
          call(receiver, *detail::Parameter<detail::Bare<Arguments>>::from(arguments[kIndex])...));
    }
  }

  template <class Result, class... Arguments>
  void addClassFrom(std::string selector, std::function<Result(Arguments...)> function) {
    classMethods_.insert_or_assign(
        std::move(selector),
        method<Result, Arguments...>([function = std::move(function)](Object*, auto&&... values) {
          return function(std::forward<decltype(values)>(values)...);
        }));
  }

  template <class T, class... Arguments>
  void addInitialiserFrom(std::string selector,
                          std::function<std::shared_ptr<T>(Arguments...)> make) {
    initialisers_.insert_or_assign(
        std::move(selector), method<std::shared_ptr<Object>, Arguments...>(
                                 [this, make = std::move(make)](Object*, auto&&... values) {
                                   return instanceOf<T>(
                                       *this, make(std::forward<decltype(values)>(values)...));
                                 }));
  }

  template <class T, class Result, class Self, class... Arguments>
  void addInstanceFrom(std::string selector, std::function<Result(Self, Arguments...)> function) {
    static_assert(std::is_same_v<detail::Bare<Self>, T>, "an instance method takes its T first");
    instanceMethods_.insert_or_assign(
        std::move(selector), method<Result, Arguments...>([function = std::move(function)](
                                                              Object* receiver, auto&&... values) {
          return function(static_cast<Instance<T>*>(receiver)->value(),
                          std::forward<decltype(values)>(values)...);
        }));
  }

  Outcome deliver(const MethodTable& table, std::string_view what, std::string_view selector,
                  Object* receiver, const std::vector<RuntimeValue>& arguments) const;

  std::string name_;
  MethodTable classMethods_;
  MethodTable initialisers_;
  MethodTable instanceMethods_;
};

}  // namespace corvane::platform::runtime
