#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/keychain/keychain.h"

// The Linux keychain's file: a JSON document listing every item, its data in base64.
namespace corvane::platform::keychain_file {

struct Item {
  KeychainItemClass itemClass = KeychainItemClass::kGenericPassword;
  std::string service;
  std::string account;
  std::vector<std::uint8_t> data;
  KeychainAccessibility accessible = KeychainAccessibility::kWhenUnlocked;
};

// The items stored in the file; none when there is no file yet. Fails with the keychain status in
// the error's code: kIO when the file cannot be read, kDecode when it is not a keychain file.
Result<std::vector<Item>> read(const std::filesystem::path& path);
// The items of a keychain file's contents; fails with kDecode when they are not a keychain file.
Result<std::vector<Item>> decode(std::string_view content);

// Replaces the file with one holding the items, readable by the user alone. kSuccess, or kIO when
// it could not be written (the old file then stays), or kParam for a service or account that is
// not valid UTF-8.
OSStatus write(const std::filesystem::path& path, const std::vector<Item>& items);

}  // namespace corvane::platform::keychain_file
