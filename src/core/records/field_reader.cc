/*
 * Implements the sticky-error reader. Each accessor looks up a key in the object given at
 * construction, checks presence and type, and on a mismatch records a DecodingError through fail,
 * which keeps only the first. Once error_ is set, present and required return null, so every later
 * typed read yields its default without touching object_.
 */
#include "core/records/field_reader.h"

#include <utility>

namespace corvane::core {
namespace {

constexpr const char* kDecodingDomain = "DecodingError";
constexpr int64_t kDataCorruptedCode = 4864;

}  // namespace

// When the document is not an object, the failure is recorded at once. Because every lookup
// returns early on error_, the null object_ is then never dereferenced.
FieldReader::FieldReader(const Value& document) : object_(document.dictionary()) {
  if (object_ == nullptr)
    fail("Type mismatch: expected a JSON object, found " + document.description());
}

const Value* FieldReader::present(std::string_view key) {
  if (error_) return nullptr;
  const Value* member = object_->find(key);
  if (member == nullptr || member->isNull()) return nullptr;
  return member;
}

const Value* FieldReader::required(std::string_view key) {
  if (error_) return nullptr;
  const Value* member = object_->find(key);
  if (member == nullptr) {
    fail("Key not found: no value associated with key \"" + std::string(key) + "\"");
  } else if (member->isNull()) {
    fail("Value not found: expected a value for key \"" + std::string(key) + "\" but found null");
  }
  return error_ ? nullptr : member;
}

int64_t FieldReader::requiredInt64(std::string_view key) {
  const Value* member = required(key);
  if (member == nullptr) return 0;
  // Only a JSON number with an int64 form counts; a number without that form, or a non-number such
  // as the text "5", fails as a type mismatch.
  std::optional<int64_t> number = member->jsonNumber() ? member->int64() : std::nullopt;
  if (!number) {
    fail("Type mismatch for key \"" + std::string(key) + "\": expected a 64-bit integer, found " +
         member->description());
    return 0;
  }
  return *number;
}

std::string FieldReader::requiredText(std::string_view key) {
  const Value* member = required(key);
  if (member == nullptr) return {};
  if (const std::string* text = member->text()) return *text;
  fail("Type mismatch for key \"" + std::string(key) + "\": expected a text, found " +
       member->description());
  return {};
}

std::optional<int64_t> FieldReader::optionalInt64(std::string_view key) {
  const Value* member = present(key);
  if (member == nullptr) return std::nullopt;
  // On a failed conversion the result is still the empty optional, as for an absent key; the kept
  // error is what tells the two apart at finish.
  std::optional<int64_t> number = member->jsonNumber() ? member->int64() : std::nullopt;
  if (!number) {
    fail("Type mismatch for key \"" + std::string(key) + "\": expected a 64-bit integer, found " +
         member->description());
  }
  return number;
}

// Only the first description is kept, so the error names the earliest offending member in read
// order.
void FieldReader::fail(std::string description) {
  if (!error_) error_ = Error(kDecodingDomain, kDataCorruptedCode, std::move(description));
}

}  // namespace corvane::core
