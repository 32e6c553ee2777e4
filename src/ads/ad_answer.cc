/*
 * Turns the back end's answer to an ad fetch into an AdItem. adFromAnswer refuses errors, missing
 * bodies and bodies that are not UTF-8, then hands the text to parseAdItem. parseAdItem reads the
 * JSON and asks one helper per member: textList for the pages and adSize for the size. If any
 * helper gives nothing, the whole ad is absent. Only a JSON reading failure prints anything.
 */
#include "ads/ad_answer.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/standard_output.h"
#include "base/text.h"

namespace corvane::ads {
namespace {

// Absent when the value is missing, is not a list, or has any element that is not a text. An empty
// list gives an empty vector, not absence.
std::optional<std::vector<std::string>> textList(const Value* value) {
  const List* list = value ? value->list() : nullptr;
  if (list == nullptr) return std::nullopt;
  std::vector<std::string> texts;
  texts.reserve(list->size());
  for (const Value& element : *list) {
    const std::string* text = element.text();
    if (text == nullptr) return std::nullopt;
    texts.push_back(*text);
  }
  return texts;
}

// A number read from JSON with an integral value that fits 64 signed bits.
std::optional<int64_t> integral(const Value& value) {
  // Only values that came from JSON as numbers pass this check, so a text such as "5" is refused
  // before int64 is asked.
  if (value.jsonNumber() == nullptr) return std::nullopt;
  return value.int64();
}

// The size object is refused whole when any member, not only the width and the height, is
// something other than an integral number.
std::optional<AdItem::AdSize> adSize(const Value* value) {
  const Dictionary* members = value ? value->dictionary() : nullptr;
  if (members == nullptr) return std::nullopt;
  // This check runs before width and height are looked up, so {"width": 3, "height": 2, "dpi":
  // "x"} is refused whole.
  for (const Dictionary::Entry& member : *members) {
    if (!integral(member.value)) return std::nullopt;
  }
  const Value* width = members->find("width");
  const Value* height = members->find("height");
  if (width == nullptr || height == nullptr) return std::nullopt;
  // Neither optional can be empty here, because the loop above already proved every member
  // integral.
  return AdItem::AdSize(*integral(*width), *integral(*height));
}

}  // namespace

std::optional<AdItem> parseAdItem(std::string_view text) {
  Result<Value> document = json::readObjectOrList(text);
  if (!document) {
    printLine(document.error().localizedDescription());
    return std::nullopt;
  }
  const Dictionary* object = document.value().dictionary();
  // A top-level list parses but is not an ad.
  if (object == nullptr) return std::nullopt;

  std::optional<std::vector<std::string>> pages = textList(object->find("adData"));
  if (!pages) return std::nullopt;
  const Value* companion = object->find("adDataJson");
  // Only a text is accepted, and it is kept as the raw text without being parsed further.
  if (companion == nullptr || companion->text() == nullptr) return std::nullopt;
  std::optional<AdItem::AdSize> size = adSize(object->find("size"));
  if (!size) return std::nullopt;
  return AdItem(std::move(*pages), *companion->text(), *size);
}

std::optional<AdItem> adFromAnswer(const std::optional<std::string>& body,
                                   const std::optional<Error>& error) {
  if (error || !body) return std::nullopt;
  if (!text::isValidUtf8(*body)) return std::nullopt;
  return parseAdItem(*body);
}

}  // namespace corvane::ads
