#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "corvane/value.h"

// JSON reading and writing of Values. Dictionaries are written in their insertion order and read
// in document order; numbers are read as JsonNumber.
namespace corvane::json {

enum class Style { kCompact, kPretty };

// The JSON text of the value, or an error for a value with no JSON form: an opaque object, a
// NaN or infinite number, or a text that is not valid UTF-8.
Result<std::string> write(const Value& value, Style style = Style::kCompact);

// The value a JSON document holds, or an error describing why the text is not JSON.
Result<Value> read(std::string_view document);

// As read, for a document whose top level must be an object or a list, as the platform's JSON
// reader wants by default: a bare number, text or literal is an error too.
Result<Value> readObjectOrList(std::string_view document);

// The error domain of both operations.
inline constexpr const char* kErrorDomain = "JSONSerialization";

}  // namespace corvane::json
