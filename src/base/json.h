#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "corvane/value.h"

// JSON reading and writing of Values. Dictionaries are written in their insertion order and read
// in document order; numbers are read as JsonNumber.
namespace corvane::json {

// The deepest nesting of lists and dictionaries either operation accepts, as the platform's own
// JSON reader does: far past anything the back end or an event carries, and shallow enough that
// no walk of a document can exhaust a thread's stack.
inline constexpr size_t kMaximumDepth = 512;

enum class Style { kCompact, kPretty };

// The JSON text of the value, or an error for a value with no JSON form: an opaque object, a
// NaN or infinite number, a text that is not valid UTF-8, or nesting deeper than `maximumDepth`
// (at most kMaximumDepth).
Result<std::string> write(const Value& value, Style style = Style::kCompact,
                          size_t maximumDepth = kMaximumDepth);

// The value a JSON document holds, or an error describing why the text is not JSON: anything but
// white space after the value makes it no JSON. Nesting deeper than `maximumDepth` (at most
// kMaximumDepth) is refused with an error too.
Result<Value> read(std::string_view document, size_t maximumDepth = kMaximumDepth);

// As read, for a document whose top level must be an object or a list, as the platform's JSON
// reader wants by default: a bare number, text or literal is an error too.
Result<Value> readObjectOrList(std::string_view document, size_t maximumDepth = kMaximumDepth);

// The error domain of both operations.
inline constexpr const char* kErrorDomain = "JSONSerialization";

}  // namespace corvane::json
