/*
 * Implements the value tree: numeric conversions between integer and floating kinds that succeed
 * only when exact, a dictionary that keeps insertion order and matches keys by canonical
 * equivalence, and equality, description, copying and destruction of nested lists and
 * dictionaries. equalTrees, containerDescription, copyTree and the destructor walk nested trees
 * with explicit stacks instead of recursion. Dictionary lookups scan the entries until a ninth key
 * is added. From then on positions_ maps each key's canonical form to its index, and set and erase
 * keep that map in step with entries_.
 */
#include "corvane/value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/text.h"

namespace corvane {
namespace {

// Powers of two are exact in a double; these bound the integers an int64_t can hold.
constexpr double kTwoToThe63 = 9223372036854775808.0;

// Both limits promote to int64_t for the comparison, so for int32_t an input of 3000000000 exceeds
// 2147483647 and yields nullopt.
template <class Integer>
std::optional<Integer> integerFromInt64(int64_t number) {
  if (number < std::numeric_limits<Integer>::min() ||
      number > std::numeric_limits<Integer>::max()) {
    return std::nullopt;
  }
  return static_cast<Integer>(number);
}

// Accepts only finite integral doubles in [-2^63, 2^63): -2^63 is exactly int64_t's minimum, while
// 2^63 is one past its maximum, so 9223372036854775807.0, which rounds to 2^63, is rejected.
std::optional<int64_t> int64FromDouble(double number) {
  if (!std::isfinite(number) || std::trunc(number) != number) return std::nullopt;
  if (number < -kTwoToThe63 || number >= kTwoToThe63) return std::nullopt;
  return static_cast<int64_t>(number);
}

// The conversion must read back as the same integer: 2^53 + 1 becomes the double 2^53, which
// converts back to 2^53, so the result is nullopt.
template <class Integer>
std::optional<double> doubleFromInteger(Integer number) {
  auto converted = static_cast<double>(number);
  // A double at or past 2^63 (or 2^64) would make the conversion back undefined.
  if (converted >= (std::is_signed_v<Integer> ? kTwoToThe63 : 2 * kTwoToThe63)) return std::nullopt;
  if (static_cast<Integer>(converted) != number) return std::nullopt;
  return converted;
}

// std::to_chars with no format gives the shortest text that reads back as the same double, for
// example "0.1".
std::string shortestDecimal(double number) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
  return std::string(buffer, end);
}

// Shortest at float precision, so 0.1f prints as "0.1" rather than as the digits of its widened
// double.
std::string shortestDecimal(float number) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
  return std::string(buffer, end);
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Runs `lookup` with the key's canonical form; an ASCII key is its own, and is not copied.
template <class Lookup>
auto withCanonicalForm(std::string_view key, Lookup lookup) {
  if (text::isAscii(key)) return lookup(key);
  // The decomposed string is a temporary that lives only until the call returns, so `lookup` must
  // not keep the view it receives.
  return lookup(std::string_view(text::canonicalDecomposition(key)));
}

using ValuePair = std::pair<const Value*, const Value*>;

// False when the dictionaries differ in their keys; otherwise queues the pairs of values under
// equal keys.
bool pushEntryPairs(const Dictionary& a, const Dictionary& b, std::vector<ValuePair>& pending) {
  // Equal sizes and a match in b for every key of a mean the keys correspond one to one, because a
  // dictionary never holds two canonically equal keys; entry order is not compared.
  if (a.size() != b.size()) return false;
  for (const Dictionary::Entry& entry : a) {
    const Value* other = b.find(entry.key);
    if (other == nullptr) return false;
    pending.emplace_back(&entry.value, other);
  }
  return true;
}

// Called only after the kinds matched, so an int32 5 never equals an int64 5. An object is
// compared by pointer identity, not by contents. Lists and dictionaries never reach this point and
// fall through to false.
bool equalLeaves(const Value& a, const Value& b) {
  switch (a.kind()) {
    case Value::Kind::kNull:
      return true;
    case Value::Kind::kBoolean:
      return a.boolean() == b.boolean();
    case Value::Kind::kInt32:
    case Value::Kind::kInt64:
      return a.int64() == b.int64();
    case Value::Kind::kFloat:
    case Value::Kind::kDouble:
      return a.real() == b.real();  // a float widens exactly
    case Value::Kind::kText:
      return text::canonicallyEqual(*a.text(), *b.text());
    case Value::Kind::kJsonNumber:
      return *a.jsonNumber() == *b.jsonNumber();
    case Value::Kind::kObject:
      return a.object() == b.object();
    case Value::Kind::kList:
    case Value::Kind::kDictionary:
      break;
  }
  return false;
}

// Compares every queued pair, queueing the children of lists and dictionaries in turn.
bool equalTrees(std::vector<ValuePair>& pending) {
  // Works depth first from the back of the queue and stops at the first difference, leaving any
  // remaining pairs unchecked.
  while (!pending.empty()) {
    auto [a, b] = pending.back();
    pending.pop_back();
    if (a->kind() != b->kind()) return false;
    if (const List* elements = a->list()) {
      // Never null: the kinds were checked equal just above.
      const List& others = *b->list();
      if (elements->size() != others.size()) return false;
      for (size_t i = 0; i < elements->size(); ++i)
        pending.emplace_back(&(*elements)[i], &others[i]);
    } else if (const Dictionary* entries = a->dictionary()) {
      if (!pushEntryPairs(*entries, *b->dictionary(), pending)) return false;
    } else if (!equalLeaves(*a, *b)) {
      return false;
    }
  }
  return true;
}

// The description of a value inside a list or dictionary that is neither itself: texts are
// quoted there, unlike at the top level.
std::string leafDescription(const Value& value) {
  if (value.text() != nullptr) return quoted(*value.text());
  return value.description();
}

// Describes a list or dictionary with an explicit stack of the containers open at each point.
std::string containerDescription(const Value& root) {
  // `next` is the index of the container's next child to print. An empty dictionary is written as
  // "[:]" without being opened, while an empty list is opened and closed at once as "[]". For a
  // list of 1, "a" and a dictionary {"k": 2}, the output is [1, "a", ["k": 2]].
  struct Open {
    const Value* container;
    size_t next = 0;
  };
  std::string result;
  std::vector<Open> open;
  auto enter = [&](const Value& container) {
    const Dictionary* entries = container.dictionary();
    if (entries != nullptr && entries->empty()) {
      result += "[:]";
      return;
    }
    result += '[';
    open.push_back({&container});
  };
  enter(root);
  while (!open.empty()) {
    Open& top = open.back();
    const List* elements = top.container->list();
    const Dictionary* entries = top.container->dictionary();
    size_t count = elements != nullptr ? elements->size() : entries->size();
    if (top.next == count) {
      result += ']';
      open.pop_back();
      continue;
    }
    if (top.next > 0) result += ", ";
    const Value* child;
    if (elements != nullptr) {
      child = &(*elements)[top.next];
    } else {
      // Dictionary entries print in insertion order.
      const Dictionary::Entry& entry = *(entries->begin() + static_cast<std::ptrdiff_t>(top.next));
      result += quoted(entry.key) + ": ";
      child = &entry.value;
    }
    // Advanced before enter(), because pushing onto `open` can reallocate it and invalidate `top`.
    ++top.next;
    if (child->list() != nullptr || child->dictionary() != nullptr) {
      enter(*child);
    } else {
      result += leafDescription(*child);
    }
  }
  return result;
}

}  // namespace

// If either side is floating, the two are equal only when both are doubles with equal values, so
// 1.0 never equals the integer 1. Integers compare by value across signedness, so int64 5 equals
// uint64 5 and int64 -1 never equals any uint64.
bool operator==(const JsonNumber& a, const JsonNumber& b) {
  return std::visit(
      [](auto x, auto y) {
        using X = decltype(x);
        using Y = decltype(y);
        if constexpr (std::is_floating_point_v<X> || std::is_floating_point_v<Y>) {
          if constexpr (std::is_same_v<X, Y>) return x == y;
          return false;
        } else {
          return std::cmp_equal(x, y);
        }
      },
      a.representation(), b.representation());
}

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

// Integers give a result only when the double holds them exactly.
std::optional<double> JsonNumber::real() const {
  if (auto* number = std::get_if<int64_t>(&number_)) return doubleFromInteger(*number);
  if (auto* number = std::get_if<uint64_t>(&number_)) return doubleFromInteger(*number);
  return std::get<double>(number_);
}

Dictionary::Dictionary() = default;
Dictionary::Dictionary(std::initializer_list<std::pair<std::string, Value>> entries) {
  // Goes through set(), so a later key equal or canonically equal to an earlier one replaces its
  // value but keeps the first key and its position.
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

// Most dictionaries (an event's data, an upload form, each element of a key-value list) hold a
// few keys: a scan of them costs less than keeping an index, which is built only past this size.
constexpr size_t kLargestUnindexed = 8;

// Without the index, the first scan looks for identical bytes and the second for canonical
// equivalence. The second scan skips pairs in which both texts are ASCII, since those are
// equivalent only when identical, which the first scan would have found. With the index, the key's
// canonical form is looked up directly, so a precomposed "é" finds an entry stored as "e" followed
// by U+0301.
std::optional<size_t> Dictionary::positionOf(std::string_view key) const {
  if (positions_.empty()) {
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].key == key) return i;
    }
    // Texts of other bytes may still be canonically equal; never two ASCII texts.
    bool asciiKey = text::isAscii(key);
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (asciiKey && text::isAscii(entries_[i].key)) continue;
      if (text::canonicallyEqual(entries_[i].key, key)) return i;
    }
    return std::nullopt;
  }
  auto found = withCanonicalForm(
      key, [&](std::string_view canonical) { return positions_.find(canonical); });
  if (found == positions_.end()) return std::nullopt;
  return found->second;
}

// The same canonical form withCanonicalForm looks up, so the stored and the searched forms agree.
std::string Dictionary::canonicalKey(const std::string& key) {
  return text::isAscii(key) ? key : text::canonicalDecomposition(key);
}

const Value* Dictionary::find(std::string_view key) const {
  std::optional<size_t> position = positionOf(key);
  return position ? &entries_[*position].value : nullptr;
}

Value* Dictionary::find(std::string_view key) {
  return const_cast<Value*>(static_cast<const Dictionary*>(this)->find(key));
}

void Dictionary::reserve(size_t entries) { entries_.reserve(entries); }

// A canonically equal key keeps its stored bytes and position and only takes the new value. The
// index is built when the ninth key arrives: the eight existing keys get positions 0 to 7, and the
// new key gets 8.
void Dictionary::set(std::string key, Value value) {
  if (std::optional<size_t> position = positionOf(key)) {
    entries_[*position].value = std::move(value);
    return;
  }
  if (!positions_.empty()) {
    positions_.emplace(canonicalKey(key), entries_.size());
  } else if (entries_.size() == kLargestUnindexed) {
    for (size_t i = 0; i < entries_.size(); ++i)
      positions_.emplace(canonicalKey(entries_[i].key), i);
    positions_.emplace(canonicalKey(key), entries_.size());
  }
  entries_.push_back(Entry{std::move(key), std::move(value)});
}

// Removing the key from the map and decrementing every later index keeps positions_ aligned with
// entries_ after they shift down. The index stays even when the dictionary shrinks below nine
// entries, until it empties.
bool Dictionary::erase(std::string_view key) {
  std::optional<size_t> position = positionOf(key);
  if (!position) return false;
  size_t erased = *position;
  if (!positions_.empty()) {
    positions_.erase(canonicalKey(entries_[erased].key));
    for (auto& [canonical, index] : positions_) {
      if (index > erased) --index;
    }
  }
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(erased));
  return true;
}

void Dictionary::merged(const Dictionary& with) {
  // Values from `with` win; keys new to this dictionary are appended in with's order.
  for (const Entry& entry : with.entries_) set(entry.key, entry.value);
}

// Insertion order does not matter: the dictionaries holding {"a": 1, "b": 2} and {"b": 2, "a": 1}
// are equal.
bool operator==(const Dictionary& a, const Dictionary& b) {
  std::vector<ValuePair> pending;
  return pushEntryPairs(a, b, pending) && equalTrees(pending);
}

Value::Value(const Value& other) {
  // Containers are copied by copyTree's loop, so deep nesting does not recurse; other kinds copy
  // the variant directly.
  if (other.isContainer()) {
    copyTree(other);
  } else {
    storage_ = other.storage_;
  }
}

Value& Value::operator=(const Value& other) {
  // The copy is complete before this value's contents are released, so assigning one of its own
  // descendants to it works.
  if (this != &other) *this = Value(other);
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this == &other) return *this;
  // The old contents go through the destructor's walk, not the variant's recursive one, and stay
  // alive until `other`, which may be one of them, has been moved in.
  Value old(std::move(*this));
  storage_ = std::move(other.storage_);
  return *this;
}

// Nested non-empty containers are moved into `detached` one level at a time, so each destroyed
// value holds no nested container, and tree depth never sets the call depth.
Value::~Value() {
  if (!isContainer()) return;
  std::vector<Value> detached;
  detachNestedChildren(detached);
  while (!detached.empty()) {
    // Destroyed at the end of each turn holding no nested containers of its own.
    Value next = std::move(detached.back());
    detached.pop_back();
    next.detachNestedChildren(detached);
  }
}

void Value::detachNestedChildren(std::vector<Value>& detached) {
  auto detach = [&](Value& child) {
    const List* elements = child.list();
    const Dictionary* entries = child.dictionary();
    // Only non-empty containers are detached; leaves and empty containers hold nothing that would
    // recurse and are destroyed with their parent.
    if ((elements != nullptr && !elements->empty()) || (entries != nullptr && !entries->empty())) {
      detached.push_back(std::move(child));
    }
  };
  if (List* elements = list()) {
    for (Value& element : *elements) detach(element);
  } else if (Dictionary* entries = dictionary()) {
    for (Dictionary::Entry& entry : *entries) detach(entry.value);
  }
}

// Each copy is sized before its children's pointers are queued, and it is never resized
// afterwards, so `to` pointers stay valid.
void Value::copyTree(const Value& source) {
  struct Pending {
    const Value* from;
    Value* to;
  };
  std::vector<Pending> pending{{&source, this}};
  while (!pending.empty()) {
    auto [from, to] = pending.back();
    pending.pop_back();
    // Every child is made before any is filled, so the pointers kept in `pending` stay valid.
    if (const List* elements = from->list()) {
      List& copy = to->storage_.emplace<List>(elements->size());
      for (size_t i = 0; i < elements->size(); ++i) pending.push_back({&(*elements)[i], &copy[i]});
    } else if (const Dictionary* entries = from->dictionary()) {
      Dictionary& copy = to->storage_.emplace<Dictionary>();
      // positions_ can be copied as it stands because the copy keeps every entry at the same
      // index.
      copy.positions_ = entries->positions_;
      copy.entries_.resize(entries->size());
      for (size_t i = 0; i < entries->size(); ++i) {
        copy.entries_[i].key = entries->entries_[i].key;
        pending.push_back({&entries->entries_[i].value, &copy.entries_[i].value});
      }
    } else {
      to->storage_ = from->storage_;
    }
  }
}

std::optional<bool> Value::boolean() const {
  if (auto* boolean = std::get_if<bool>(&storage_)) return *boolean;
  return std::nullopt;
}

// Goes through int64(), so a float or double value never yields an integer here, while an integral
// JsonNumber can.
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

// Int32 and int64 kinds yield nullopt here; only floating kinds and JsonNumber give a double.
std::optional<double> Value::real() const {
  if (auto* number = std::get_if<double>(&storage_)) return *number;
  if (auto* number = std::get_if<float>(&storage_)) return static_cast<double>(*number);
  if (auto* number = std::get_if<JsonNumber>(&storage_)) return number->real();
  return std::nullopt;
}

// Each of these accessors returns null when the value holds another kind.
const std::string* Value::text() const { return std::get_if<std::string>(&storage_); }
const List* Value::list() const { return std::get_if<List>(&storage_); }
List* Value::list() { return std::get_if<List>(&storage_); }
const Dictionary* Value::dictionary() const { return std::get_if<Dictionary>(&storage_); }
Dictionary* Value::dictionary() { return std::get_if<Dictionary>(&storage_); }
const JsonNumber* Value::jsonNumber() const { return std::get_if<JsonNumber>(&storage_); }

// Null both for a value of another kind and for an object kind holding a null pointer.
std::shared_ptr<const OpaqueObject> Value::object() const {
  if (auto* object = std::get_if<std::shared_ptr<const OpaqueObject>>(&storage_)) return *object;
  return nullptr;
}

// Texts appear unquoted at this level; containerDescription quotes them inside containers.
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
    case Kind::kList:
    case Kind::kDictionary:
      return containerDescription(*this);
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
  // The two roots are queued as the single first pair, so comparing leaves and containers takes
  // the same path.
  std::vector<ValuePair> pending{{&a, &b}};
  return equalTrees(pending);
}

}  // namespace corvane
