#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "corvane/value.h"

namespace corvane::core {

// Reads the members of one JSON object for a record decoder. The first failure is kept and every
// later read returns a default, so a decoder reads its fields in order and then asks for the
// error once.
class FieldReader {
 public:
  explicit FieldReader(const Value& document);

  int64_t requiredInt64(std::string_view key);
  std::string requiredText(std::string_view key);
  std::optional<int64_t> optionalInt64(std::string_view key);

  // A nested record under the key: absent when the key is missing or null, otherwise decoded and
  // a failure of the nested record fails this one.
  template <class Record>
  std::optional<Record> optionalRecord(std::string_view key) {
    const Value* member = present(key);
    if (member == nullptr) return std::nullopt;
    Result<Record> nested = Record::fromJson(*member);
    if (!nested) {
      fail("In \"" + std::string(key) + "\": " + nested.error().localizedDescription());
      return std::nullopt;
    }
    return std::move(nested).value();
  }

  // The record, or the first failure met while reading it.
  template <class Record>
  Result<Record> finish(Record record) const {
    if (error_) return *error_;
    return record;
  }

 private:
  const Value* present(std::string_view key);
  const Value* required(std::string_view key);
  void fail(std::string description);

  const Dictionary* object_;
  std::optional<Error> error_;
};

}  // namespace corvane::core
