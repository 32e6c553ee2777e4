/*
 * Implements the keychain over that single file: each call checks its arguments, then under one
 * mutex reads the whole item list afresh, searches or changes it in memory and, for add and
 * update, writes the full list back. Nothing is cached between calls.
 */
#include <algorithm>
#include <mutex>

#include "base/text.h"
#include "platform/files/app_directories.h"
#include "platform/keychain/keychain.h"
#include "platform/keychain/keychain_file.h"
#include "platform/platform.h"

namespace corvane::platform {
namespace {

using keychain_file::Item;

// An attribute missing from the query matches any item, and the item class is not compared, so a
// query naming only the class matches the first item in the file.
bool matches(const Item& item, const KeychainAttributes& query) {
  return (!query.service || *query.service == item.service) &&
         (!query.account || *query.account == item.account) &&
         (!query.accessible || *query.accessible == item.accessible);
}

class LinuxKeychain final : public Keychain {
 public:
  OSStatus add(const KeychainAttributes& attributes) override {
    if (!attributes.itemClass) return keychain_status::kParam;
    Item item;
    // A missing service or account is stored as empty text, so two adds that both leave one out
    // collide as duplicates.
    item.service = attributes.service.value_or("");
    item.account = attributes.account.value_or("");
    item.data = attributes.valueData.value_or(std::vector<std::uint8_t>{});
    item.accessible = attributes.accessible.value_or(KeychainAccessibility::kWhenUnlocked);
    // Checked before the lock and the file read, so text the file could not hold is refused as
    // kParam without touching the file.
    if (!text::isValidUtf8(item.service) || !text::isValidUtf8(item.account)) {
      return keychain_status::kParam;
    }

    std::lock_guard lock(mutex_);
    Result<std::vector<Item>> items = keychain_file::read(path());
    // A read failure carries its keychain status as the error code, which status() hands back
    // unchanged.
    if (!items) return status(items.error());
    auto same = [&item](const Item& other) {
      return other.service == item.service && other.account == item.account;
    };
    if (std::ranges::any_of(items.value(), same)) return keychain_status::kDuplicateItem;
    items.value().push_back(std::move(item));
    return keychain_file::write(path(), items.value());
  }

  OSStatus copyMatching(const KeychainAttributes& query,
                        std::optional<std::vector<std::uint8_t>>* result) override {
    if (!query.itemClass) return keychain_status::kParam;
    std::lock_guard lock(mutex_);
    Result<std::vector<Item>> items = keychain_file::read(path());
    if (!items) return status(items.error());
    auto found = std::ranges::find_if(items.value(),
                                      [&query](const Item& item) { return matches(item, query); });
    if (found == items.value().end()) return keychain_status::kItemNotFound;
    // Without returnData or without a place to put it, the call only reports whether a matching
    // item exists.
    if (result != nullptr && query.returnData.value_or(false)) *result = found->data;
    return keychain_status::kSuccess;
  }

  OSStatus update(const KeychainAttributes& query, const KeychainAttributes& changes) override {
    // changes may carry only data and accessibility; a search key or request flag in it is a
    // parameter error.
    if (!query.itemClass || changes.itemClass || changes.service || changes.account ||
        changes.returnData) {
      return keychain_status::kParam;
    }
    std::lock_guard lock(mutex_);
    Result<std::vector<Item>> items = keychain_file::read(path());
    if (!items) return status(items.error());
    bool found = false;
    for (Item& item : items.value()) {
      if (!matches(item, query)) continue;
      found = true;
      // Every matching item is changed, not only the first, and the file is written once
      // afterwards.
      if (changes.valueData) item.data = *changes.valueData;
      if (changes.accessible) item.accessible = *changes.accessible;
    }
    if (!found) return keychain_status::kItemNotFound;
    return keychain_file::write(path(), items.value());
  }

 private:
  static std::filesystem::path path() {
    return current().appDirectories().data() / "keychain.json";
  }
  static OSStatus status(const Error& error) { return static_cast<OSStatus>(error.code()); }

  std::mutex mutex_;  // one change of the file at a time
};

}  // namespace

Keychain& linuxKeychain() {
  // Built on first use and never deleted, so no destructor runs at exit.
  static LinuxKeychain* instance = new LinuxKeychain();
  return *instance;
}

Keychain& Platform::keychain() { return linuxKeychain(); }

}  // namespace corvane::platform
