// JSON reading: any text is read or refused without a fault, and what is read writes back to a
// text that reads as the same value. A text the compact-form reader takes apart is exactly what
// the writer makes of that value, and laying its members out again gives the writer's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "corvane/value.h"

namespace {

using corvane::Dictionary;
using corvane::List;
using corvane::Value;
namespace json = corvane::json;

// The members as a key-value list, laid out from their compact texts.
std::string laidOut(const json::CompactObjectReader::Members& members) {
  json::Writer writer(json::Style::kPretty);
  if (writer.beginList()) std::abort();
  for (const auto& [key, value] : members) {
    if (writer.beginDictionary() || writer.key("key") || writer.compactValue(key) ||
        writer.key("value") || writer.compactValue(value)) {
      std::abort();
    }
    writer.end();
  }
  writer.end();
  return std::move(writer).take();
}

void checkCompactMembers(std::string_view text, const std::optional<Value>& read) {
  json::CompactObjectReader reader;
  const json::CompactObjectReader::Members* members = reader.members(text);
  if (members == nullptr) return;
  const Dictionary* object = read ? read->dictionary() : nullptr;
  if (object == nullptr) std::abort();
  corvane::Result<std::string> compact = json::write(*read, json::Style::kCompact);
  if (!compact || compact.value() != text) std::abort();
  List list;
  for (const auto& [key, value] : *object)
    list.push_back(Value(Dictionary{{"key", key}, {"value", value}}));
  corvane::Result<std::string> expected = json::write(Value(std::move(list)), json::Style::kPretty);
  if (!expected || expected.value() != laidOut(*members)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  corvane::Result<Value> read = json::read(text);
  checkCompactMembers(text, read ? std::optional<Value>(read.value()) : std::nullopt);
  if (!read) return 0;
  const Value& value = read.value();
  (void)value.description();
  for (json::Style style : {json::Style::kCompact, json::Style::kPretty}) {
    corvane::Result<std::string> written = json::write(value, style);
    if (!written) std::abort();
    corvane::Result<Value> again = json::read(written.value());
    if (!again || !(again.value() == value)) std::abort();
  }
  Value copy = value;
  if (!(copy == value)) std::abort();
  return 0;
}
