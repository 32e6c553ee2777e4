#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

// The keyed form in which a record is persisted: each value under a key of its own, as text, a
// signed 64-bit integer or a Boolean. The event store binds the keys as statement parameters and
// reads them back as the columns of the same names.
namespace corvane::core {

class KeyedEncoder {
 public:
  virtual ~KeyedEncoder() = default;
  virtual void encodeText(std::string_view key, const std::string& value) = 0;
  virtual void encodeInteger(std::string_view key, int64_t value) = 0;
  virtual void encodeBoolean(std::string_view key, bool value) = 0;
};

// Every key a record asks for is required: a missing key or a value of another kind is an error.
class KeyedDecoder {
 public:
  virtual ~KeyedDecoder() = default;
  virtual Result<std::string> decodeText(std::string_view key) = 0;
  virtual Result<int64_t> decodeInteger(std::string_view key) = 0;
  virtual Result<bool> decodeBoolean(std::string_view key) = 0;
};

}  // namespace corvane::core
