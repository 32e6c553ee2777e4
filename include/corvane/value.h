#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "corvane/export.h"

namespace corvane {

class Value;
using List = std::vector<Value>;

// A host object that travels inside a Value but has no JSON form.
class CORVANE_EXPORT OpaqueObject {
 public:
  virtual ~OpaqueObject() = default;
  // The text that log lines show for the object.
  virtual std::string description() const = 0;
};

// A number produced by JSON reading. It keeps the number as written (integer or not) and hands it
// out as a 32-bit integer, a 64-bit integer or a double only when that kind holds it exactly.
class CORVANE_EXPORT JsonNumber {
 public:
  explicit JsonNumber(int64_t number) : number_(number) {}
  explicit JsonNumber(uint64_t number) : number_(number) {}
  explicit JsonNumber(double number) : number_(number) {}

  std::optional<int32_t> int32() const;
  std::optional<int64_t> int64() const;
  std::optional<double> real() const;

  // The number in the form it was read: int64_t, uint64_t or double.
  const std::variant<int64_t, uint64_t, double>& representation() const { return number_; }

  // Integers are equal by value whichever integer kind they were read as: JSON reads "-0" as a
  // signed zero and "0" as an unsigned one. An integer never equals a number read with a fraction.
  friend CORVANE_EXPORT bool operator==(const JsonNumber&, const JsonNumber&);

 private:
  std::variant<int64_t, uint64_t, double> number_;
};

// A dictionary from text keys to values that keeps its insertion order. Keys are compared as
// Unicode texts: canonically equivalent keys (a precomposed é and e + U+0301) are one key. Past a
// few keys they are indexed by their canonical form, so finding and setting a key take time
// independent of the dictionary's size. Iterators may change the values; a key changed through one
// leaves the dictionary fit only to be destroyed or assigned anew.
class CORVANE_EXPORT Dictionary {
 public:
  struct Entry;
  using const_iterator = std::vector<Entry>::const_iterator;
  using iterator = std::vector<Entry>::iterator;

  Dictionary();
  Dictionary(std::initializer_list<std::pair<std::string, Value>> entries);
  Dictionary(const Dictionary&);
  Dictionary(Dictionary&&) noexcept;
  Dictionary& operator=(const Dictionary&);
  Dictionary& operator=(Dictionary&&) noexcept;
  ~Dictionary();

  size_t size() const;
  bool empty() const;
  const_iterator begin() const;
  const_iterator end() const;
  iterator begin();
  iterator end();

  // The value under the key, or null when the key is absent.
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }

  // Makes room for this many entries in all, so that adding them does not reallocate.
  void reserve(size_t entries);

  // Puts the value under the key: an existing key keeps its place and takes the new value,
  // a new key goes to the end.
  void set(std::string key, Value value);
  // Removes the key; true when it was there.
  bool erase(std::string_view key);

  // Puts every entry of `with` into this dictionary; on an equal key the value of `with` wins.
  void merged(const Dictionary& with);

  friend CORVANE_EXPORT bool operator==(const Dictionary&, const Dictionary&);

 private:
  friend class Value;

  // The index of the entry whose key is canonically equal to `key`.
  std::optional<size_t> positionOf(std::string_view key) const;
  static std::string canonicalKey(const std::string& key);

  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
  };

  std::vector<Entry> entries_;
  // The position in entries_ of each key, under the key's canonical form; empty while the
  // dictionary is small enough to be scanned.
  std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> positions_;
};

// The dynamic value of the SDK's dictionaries: event data, request bodies, parsed answers and
// records. Readers take a value only when it is of the kind they want; integers of either width
// and numbers read from JSON convert whenever the wanted kind holds them exactly.
// Copying, comparing, describing and destroying a value walk its tree without recursion, so a
// value nested however deep never exhausts the stack.
class CORVANE_EXPORT Value {
 public:
  enum class Kind {
    kNull,
    kBoolean,
    kInt32,
    kInt64,
    kFloat,
    kDouble,
    kText,
    kList,
    kDictionary,
    kJsonNumber,
    kObject,
  };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool boolean) : storage_(boolean) {}
  Value(int32_t number) : storage_(number) {}
  Value(int64_t number) : storage_(number) {}
  Value(long long number) : storage_(static_cast<int64_t>(number)) {}
  Value(float number) : storage_(number) {}
  Value(double number) : storage_(number) {}
  Value(std::string text) : storage_(std::move(text)) {}
  Value(std::string_view text) : storage_(std::string(text)) {}
  Value(const char* text) : storage_(std::string(text)) {}
  Value(List list) : storage_(std::move(list)) {}
  Value(Dictionary dictionary) : storage_(std::move(dictionary)) {}
  Value(JsonNumber number) : storage_(number) {}
  Value(std::shared_ptr<const OpaqueObject> object) : storage_(std::move(object)) {}
  Value(const Value& other);
  Value(Value&& other) noexcept = default;
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value();

  Kind kind() const { return static_cast<Kind>(storage_.index()); }
  bool isNull() const { return kind() == Kind::kNull; }

  std::optional<bool> boolean() const;
  std::optional<int32_t> int32() const;
  std::optional<int64_t> int64() const;
  // A double from a double, a float, or a JSON number that a double holds exactly.
  std::optional<double> real() const;
  const std::string* text() const;
  const List* list() const;
  List* list();
  const Dictionary* dictionary() const;
  Dictionary* dictionary();
  const JsonNumber* jsonNumber() const;
  std::shared_ptr<const OpaqueObject> object() const;

  // The standard text form of the value, as log lines show it: a text unchanged, a number in
  // decimal, a list as [a, b], a dictionary as ["key": value], null as <null>.
  std::string description() const;

  friend CORVANE_EXPORT bool operator==(const Value&, const Value&);

 private:
  bool isContainer() const { return kind() == Kind::kList || kind() == Kind::kDictionary; }
  // Copies `source`, a list or a dictionary, into this null value.
  void copyTree(const Value& source);
  // Moves every child that is itself a list or a dictionary out into `detached`.
  void detachNestedChildren(std::vector<Value>& detached);

  std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, List, Dictionary,
               JsonNumber, std::shared_ptr<const OpaqueObject>>
      storage_;
};

struct Dictionary::Entry {
  std::string key;
  Value value;
};

inline size_t Dictionary::size() const { return entries_.size(); }
inline bool Dictionary::empty() const { return entries_.empty(); }

}  // namespace corvane
