#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::platform {

// The status of a keychain call: 0 for success, a negative code otherwise.
using OSStatus = std::int32_t;

namespace keychain_status {
inline constexpr OSStatus kSuccess = 0;
inline constexpr OSStatus kIO = -36;  // the keychain file could not be read or written
inline constexpr OSStatus kParam = -50;
inline constexpr OSStatus kDuplicateItem = -25299;
inline constexpr OSStatus kItemNotFound = -25300;
inline constexpr OSStatus kDecode = -26275;  // the keychain file is not one this platform wrote
}  // namespace keychain_status

enum class KeychainItemClass { kGenericPassword };

// When an item may be read; the Linux keychain records it with the item.
enum class KeychainAccessibility {
  kWhenUnlocked,
  kAfterFirstUnlock,
  kWhenUnlockedThisDeviceOnly,
  kAfterFirstUnlockThisDeviceOnly,
};

// The attribute dictionary of a keychain call: each member is one entry, absent when the
// dictionary lacks it.
struct KeychainAttributes {
  std::optional<KeychainItemClass> itemClass;
  std::optional<std::string> service;
  std::optional<std::string> account;
  std::optional<std::vector<std::uint8_t>> valueData;
  std::optional<KeychainAccessibility> accessible;
  std::optional<bool> returnData;

  friend bool operator==(const KeychainAttributes&, const KeychainAttributes&) = default;
};

// Generic-password items, one per service and account. Queries name the item class and match on
// service, account and accessibility when they give them; the item's data is never a search key.
class Keychain {
 public:
  virtual ~Keychain() = default;

  // Adds an item with the given attributes (service and account default to the empty text, the
  // accessibility to kWhenUnlocked); kDuplicateItem when one with that service and account exists.
  virtual OSStatus add(const KeychainAttributes& attributes) = 0;

  // Finds the first item matching the query; when the query asks for data (returnData true) and
  // `result` is given, the item's data is put there. kItemNotFound when nothing matches.
  virtual OSStatus copyMatching(const KeychainAttributes& query,
                                std::optional<std::vector<std::uint8_t>>* result) = 0;

  // Changes the data and accessibility of every item matching the query to those given in
  // `changes`, which may hold nothing else. kItemNotFound when nothing matches.
  virtual OSStatus update(const KeychainAttributes& query, const KeychainAttributes& changes) = 0;
};

// The Linux keychain: every item in one file, "keychain.json" in the app's private data directory
// (0600), replaced atomically on each change. Calls from many threads are serialised; the file is
// read afresh on each call, so a later process sees what an earlier one stored.
Keychain& linuxKeychain();

}  // namespace corvane::platform
