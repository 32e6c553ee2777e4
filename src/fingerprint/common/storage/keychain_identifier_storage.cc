/*
 * Keeps UUIDs in the keychain as UTF-8 text. Each is a generic-password item under the Halvex
 * service, with the key as the account. Loading reads the item's bytes, requires valid UTF-8, then
 * parses the canonical UUID text. Storing adds a new item and falls back to updating the existing
 * one when the add reports a duplicate. Each store outcome is printed; each failure includes the
 * status code.
 */
#include "fingerprint/common/storage/keychain_identifier_storage.h"

#include <cstdint>
#include <vector>

#include "base/standard_output.h"
#include "base/text.h"
#include "platform/keychain/keychain.h"
#include "platform/platform.h"

namespace corvane::fingerprint {
namespace {

using platform::KeychainAttributes;
using platform::OSStatus;

void printCannotSave(OSStatus status) {
  printLine("Halvex: Cannot save identifier into keychain because error " + std::to_string(status) +
            " occured");
}

}  // namespace

void KeychainIdentifierStorage::storeIdentifier(const Uuid& identifier,
                                                std::string_view key) const {
  storeStringIntoKeychain(identifier.text(), key);
}

std::optional<Uuid> KeychainIdentifierStorage::loadIdentifier(std::string_view key) const {
  std::optional<std::string> text = getStringFromKeychain(key);
  // No item, or a failed read, gives no identifier.
  if (!text) return std::nullopt;
  // A stored text that is not a canonical UUID also gives none.
  return Uuid::parse(*text);
}

std::optional<std::string> KeychainIdentifierStorage::getStringFromKeychain(
    std::string_view key) const {
  KeychainAttributes query;
  query.itemClass = platform::KeychainItemClass::kGenericPassword;
  query.service = std::string(kHalvexService);
  query.returnData = true;
  query.account = std::string(key);
  std::optional<std::vector<std::uint8_t>> result;
  // Whatever went wrong (no item, an unreadable keychain) reads as an empty keychain.
  platform::current().keychain().copyMatching(query, &result);
  // The copy left the result empty, which covers both a missing item and any error.
  if (!result) return std::nullopt;
  std::string text(result->begin(), result->end());
  // Bytes that are not valid UTF-8 are treated like a missing item.
  if (!text::isValidUtf8(text)) return std::nullopt;
  return text;
}

void KeychainIdentifierStorage::storeStringIntoKeychain(std::string_view value,
                                                        std::string_view key) const {
  // Invalid UTF-8 is dropped without storing or printing; a UUID's text is ASCII, so identifiers
  // never hit this.
  if (!text::isValidUtf8(value)) return;
  std::vector<std::uint8_t> bytes(value.begin(), value.end());
  KeychainAttributes item;
  item.itemClass = platform::KeychainItemClass::kGenericPassword;
  item.valueData = bytes;
  item.accessible = platform::KeychainAccessibility::kWhenUnlockedThisDeviceOnly;
  item.service = std::string(kHalvexService);
  item.account = std::string(key);

  platform::Keychain& keychain = platform::current().keychain();
  OSStatus status = keychain.add(item);
  if (status == platform::keychain_status::kSuccess) {
    printLine("Saved item in the keychain");
    return;
  }
  // Only a duplicate falls through to the update; every other failure is printed and nothing more
  // is tried.
  if (status != platform::keychain_status::kDuplicateItem) {
    printCannotSave(status);
    return;
  }
  KeychainAttributes changes;
  changes.valueData = std::move(bytes);
  // The full item serves as the query for the existing entry, and only the value bytes are
  // changed.
  status = keychain.update(item, changes);
  if (status == platform::keychain_status::kSuccess) {
    printLine("Halvex: Updated item in the keychain");
  } else {
    printCannotSave(status);
  }
}

}  // namespace corvane::fingerprint
