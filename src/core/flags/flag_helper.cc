/*
 * Sends the feature-flag requests through HttpClient and turns each answer into a FlagData for the
 * caller's completion. A creation posts four named texts. Both reads are GETs with limit and
 * offset as query items, and the search adds the key. readAnswer takes flags only from a JSON
 * object whose data member holds an items list of objects and an integral totalRecords. Any other
 * shape gives a FlagData with a message and no flags.
 */
#include "core/flags/flag_helper.h"

#include <utility>

#include "base/callback.h"
#include "base/json.h"
#include "core/http/http_client.h"
#include "core/logging/logger.h"

namespace corvane::core {
namespace {

constexpr const char* kCreatePath = "/partner/flag-config/create-flag";
constexpr const char* kListPath = "/partner/flag-config/get-flags";
constexpr const char* kSearchPath = "/partner/flag-config/search-flags";

constexpr const char* kSuccess = "Success";
constexpr const char* kNoData = "No data";
constexpr const char* kCannotParse = "Can't parse data";
constexpr const char* kCannotConnect = "Can't connect to server";

// No body arrived, so the message is the transport's error text, or a fixed text when no error
// came with it.
FlagData noAnswer(const std::optional<Error>& error) {
  return FlagData(false, error ? error->localizedDescription() : kCannotConnect, 0, {});
}

// The list when every element of it is an object.
const List* listOfObjects(const Value* value) {
  const List* list = value ? value->list() : nullptr;
  if (list == nullptr) return nullptr;
  // A single element that is not an object rejects the whole list, so readAnswer never meets an
  // item it cannot read as members.
  for (const Value& element : *list) {
    if (element.dictionary() == nullptr) return nullptr;
  }
  return list;
}

std::optional<int64_t> integralNumber(const Value* value) {
  // Only a JSON number counts. A numeric text or a missing member gives absent.
  if (value == nullptr || value->jsonNumber() == nullptr) return std::nullopt;
  return value->int64();
}

// Shared by both reads. The answer goes through readAnswer and is then handed on through
// callIfSet.
void read(const char* path, QueryItems query, FlagCompletion completion) {
  HttpClient::shared().get(path, std::move(query),
                           [completion = std::move(completion)](std::optional<std::string> body,
                                                                std::optional<Error> error) {
                             FlagData result = FlagHelper::readAnswer(body, error);
                             callIfSet(completion, std::move(result));
                           });
}

}  // namespace

void FlagHelper::setFlag(std::string flagKey, std::string flagValue, std::string description,
                         std::string source, FlagCompletion completion) {
  Dictionary params{{"flag_key", std::move(flagKey)},
                    {"flag_value", std::move(flagValue)},
                    {"description", std::move(description)},
                    {"created_by_source", std::move(source)}};
  HttpClient::shared().post(kCreatePath, std::move(params),
                            [completion = std::move(completion)](std::optional<std::string> body,
                                                                 std::optional<Error> error) {
                              FlagData result = createAnswer(body, error);
                              callIfSet(completion, std::move(result));
                            });
}

void FlagHelper::getFlags(int64_t limit, int64_t offset, FlagCompletion completion) {
  // Limit and offset go as decimal text. No range is checked, so negative values are sent as they
  // are.
  read(kListPath, {{"limit", std::to_string(limit)}, {"offset", std::to_string(offset)}},
       std::move(completion));
}

void FlagHelper::getFlags(std::string flagKey, int64_t limit, int64_t offset,
                          FlagCompletion completion) {
  read(kSearchPath,
       {{"flag_key", std::move(flagKey)},
        {"limit", std::to_string(limit)},
        {"offset", std::to_string(offset)}},
       std::move(completion));
}

FlagData FlagHelper::createAnswer(const std::optional<std::string>& body,
                                  const std::optional<Error>& error) {
  if (!body) return noAnswer(error);
  return FlagData(true, "", 0, {});
}

FlagData FlagHelper::readAnswer(const std::optional<std::string>& body,
                                const std::optional<Error>& error) {
  if (!body) return noAnswer(error);
  const FlagData unreadable(true, kCannotParse, 0, {});
  // Either a JSON object or a list parses here. A list such as [] then fails the object test
  // below.
  Result<Value> document = json::readObjectOrList(*body);
  if (!document) {
    Logger::log(document.error());
    return unreadable;
  }
  const Dictionary* answer = document.value().dictionary();
  if (answer == nullptr) {
    Logger::log(kCannotParse);
    return unreadable;
  }

  // Example: {"data":{"items":[{"flag_key":"a","flag_value":1}],"totalRecords":1}} yields flags
  // {a: 1} with total 1. If totalRecords is missing, or one item is not an object, the result is
  // "No data".
  const Value* page = answer->find("data");
  const Dictionary* pageObject = page ? page->dictionary() : nullptr;
  const List* items = pageObject ? listOfObjects(pageObject->find("items")) : nullptr;
  std::optional<int64_t> total =
      items ? integralNumber(pageObject->find("totalRecords")) : std::nullopt;
  if (!total) return FlagData(true, kNoData, 0, {});

  Dictionary flags;
  for (const Value& item : *items) {
    Logger::log(item);
    // listOfObjects passed the list only when each element is an object, so this pointer is never
    // null.
    const Dictionary& members = *item.dictionary();
    const Value* key = members.find("flag_key");
    const Value* value = members.find("flag_value");
    // A later item with the same key replaces the earlier one.
    if (key != nullptr && key->text() != nullptr && value != nullptr)
      flags.set(*key->text(), *value);
  }
  return FlagData(true, kSuccess, *total, std::move(flags));
}

}  // namespace corvane::core
