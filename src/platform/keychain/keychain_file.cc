/*
 * Stores the keychain as one JSON document whose "items" list holds an object per item, with
 * class, service, account, accessibility name and base64 data. read treats a missing file as an
 * empty keychain, decode rejects the whole document if any item is malformed, and write serialises
 * the full list and replaces the file, so callers read, change and write back the complete list
 * each time.
 */
#include "platform/keychain/keychain_file.h"

#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <string_view>
#include <utility>

#include "base/json.h"
#include "platform/files/atomic_file.h"

namespace corvane::platform::keychain_file {
namespace {

constexpr const char* kErrorDomain = "Keychain";

// Each accessibility has one name in the file; both lookups below search this table, one by value
// and one by name, so an entry added here is written and read alike.
constexpr std::array<std::pair<KeychainAccessibility, std::string_view>, 4> kAccessibilityNames{{
    {KeychainAccessibility::kWhenUnlocked, "whenUnlocked"},
    {KeychainAccessibility::kAfterFirstUnlock, "afterFirstUnlock"},
    {KeychainAccessibility::kWhenUnlockedThisDeviceOnly, "whenUnlockedThisDeviceOnly"},
    {KeychainAccessibility::kAfterFirstUnlockThisDeviceOnly, "afterFirstUnlockThisDeviceOnly"},
}};
constexpr std::string_view kGenericPassword = "genericPassword";

std::string_view accessibilityName(KeychainAccessibility accessibility) {
  for (const auto& [value, name] : kAccessibilityNames) {
    if (value == accessibility) return name;
  }
  return {};
}

std::optional<KeychainAccessibility> accessibilityNamed(std::string_view text) {
  for (const auto& [value, name] : kAccessibilityNames) {
    if (name == text) return value;
  }
  return std::nullopt;
}

std::string base64(const std::vector<std::uint8_t>& bytes) {
  // Four characters for each started group of three bytes, plus one for the terminating zero the
  // encoder writes: 5 bytes need 4 * ((5 + 2) / 3) + 1 = 9 characters.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                               static_cast<int>(bytes.size()));
  // The encoder's length leaves out the terminator, 8 for 5 bytes.
  text.resize(static_cast<size_t>(length));
  return text;
}

std::optional<std::vector<std::uint8_t>> fromBase64(std::string_view text) {
  // Only whole groups of four characters, as base64 above writes them, are accepted; 12 characters
  // make room for 9 bytes.
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
  int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                               static_cast<int>(text.size()));
  if (length < 0) return std::nullopt;
  // The decoder counts the padding as zero bytes of data.
  size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  // For example 8 characters ending in one "=" decode to 6 counted bytes, of which 5 are kept.
  bytes.resize(static_cast<size_t>(length) - padding);
  return bytes;
}

Error failure(OSStatus status, std::string description) {
  return Error(kErrorDomain, status, std::move(description));
}

// An entry yields an item only when it is an object whose five keys all hold text, its class is
// the generic-password name, its data decodes and its accessibility is a known name; anything else
// gives no item.
std::optional<Item> itemFrom(const Value& value) {
  const Dictionary* entries = value.dictionary();
  if (entries == nullptr) return std::nullopt;
  auto text = [entries](std::string_view key) -> const std::string* {
    const Value* found = entries->find(key);
    return found != nullptr ? found->text() : nullptr;
  };
  const std::string* itemClass = text("class");
  const std::string* service = text("service");
  const std::string* account = text("account");
  const std::string* data = text("data");
  const std::string* accessible = text("accessible");
  if (itemClass == nullptr || *itemClass != kGenericPassword || service == nullptr ||
      account == nullptr || data == nullptr || accessible == nullptr) {
    return std::nullopt;
  }
  std::optional<std::vector<std::uint8_t>> bytes = fromBase64(*data);
  std::optional<KeychainAccessibility> accessibility = accessibilityNamed(*accessible);
  if (!bytes || !accessibility) return std::nullopt;
  return Item{KeychainItemClass::kGenericPassword, *service, *account, std::move(*bytes),
              *accessibility};
}

}  // namespace

Result<std::vector<Item>> read(const std::filesystem::path& path) {
  Result<std::string> content = atomic_file::read(path);
  if (!content) {
    // A missing file means nothing has been stored yet, so the keychain reads as empty and the
    // first write creates the file; any other read error becomes kIO.
    if (content.error().code() == ENOENT) return std::vector<Item>{};
    return failure(keychain_status::kIO, "the keychain file cannot be read");
  }
  return decode(content.value());
}

Result<std::vector<Item>> decode(std::string_view content) {
  Result<Value> document = json::read(content);
  const Dictionary* root = document ? document.value().dictionary() : nullptr;
  const Value* itemsValue = root != nullptr ? root->find("items") : nullptr;
  const List* list = itemsValue != nullptr ? itemsValue->list() : nullptr;
  // Invalid JSON, a root that is not an object and a root without an "items" list all fail the
  // same way.
  if (list == nullptr) return failure(keychain_status::kDecode, "not a keychain file");
  std::vector<Item> items;
  for (const Value& value : *list) {
    std::optional<Item> item = itemFrom(value);
    // One bad item fails the whole read instead of being dropped, so a later write cannot silently
    // leave out items that could not be read.
    if (!item) return failure(keychain_status::kDecode, "a keychain item is malformed");
    items.push_back(std::move(*item));
  }
  return items;
}

OSStatus write(const std::filesystem::path& path, const std::vector<Item>& items) {
  List list;
  for (const Item& item : items) {
    list.emplace_back(Dictionary{{"class", kGenericPassword},
                                 {"service", item.service},
                                 {"account", item.account},
                                 {"accessible", accessibilityName(item.accessible)},
                                 {"data", base64(item.data)}});
  }
  Result<std::string> document = json::write(Dictionary{{"items", std::move(list)}});
  // A serialisation failure is reported as kParam, matching the header's rule for service or
  // account text that is not valid UTF-8.
  if (!document) return keychain_status::kParam;
  if (!atomic_file::replace(path, document.value())) return keychain_status::kIO;
  return keychain_status::kSuccess;
}

}  // namespace corvane::platform::keychain_file
