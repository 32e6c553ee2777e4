/*
 * Tests the Linux keychain, which stores generic-password items in keychain.json under
 * FakePlatform's data directory. It covers status codes for add, copy and update, refused calls,
 * accessibility matching, file privacy and binary data, a file it cannot read or replace, and
 * concurrent adds. The helpers build items to add, search queries that ask for data, and updates
 * carrying only new data. The fixture's copy() checks the returned status and hands back any data.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/keychain/keychain.h"
#include "support/fake_platform.h"

namespace corvane::platform {
namespace {

namespace status = keychain_status;

// Copies each char to a byte, so "\xff" becomes 255.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Class, service and account are what later queries and updates match on; the data and
// accessibility are stored with the item.
KeychainAttributes item(std::string account, std::string_view data) {
  KeychainAttributes attributes;
  attributes.itemClass = KeychainItemClass::kGenericPassword;
  attributes.valueData = bytes(data);
  attributes.accessible = KeychainAccessibility::kWhenUnlockedThisDeviceOnly;
  attributes.service = "com.example.service";
  attributes.account = std::move(account);
  return attributes;
}

KeychainAttributes query(std::string account) {
  KeychainAttributes attributes;
  attributes.itemClass = KeychainItemClass::kGenericPassword;
  attributes.service = "com.example.service";
  attributes.account = std::move(account);
  // returnData asks copyMatching to fill in the item's bytes; without it the result stays empty.
  attributes.returnData = true;
  return attributes;
}

KeychainAttributes dataChange(std::string_view data) {
  KeychainAttributes changes;
  changes.valueData = bytes(data);
  return changes;
}

class LinuxKeychainTest : public testing::Test {
 protected:
  std::filesystem::path file() { return platform_.directories.data() / "keychain.json"; }
  std::string fileContent() {
    std::ifstream stream(file());
    std::stringstream content;
    content << stream.rdbuf();
    return content.str();
  }
  std::optional<std::vector<std::uint8_t>> copy(const KeychainAttributes& q,
                                                OSStatus expected = status::kSuccess) {
    std::optional<std::vector<std::uint8_t>> result;
    // result starts as nullopt, so it stays empty when the call returns no data.
    EXPECT_EQ(keychain_.copyMatching(q, &result), expected);
    return result;
  }

  // Constructed before keychain_, since members are initialised in declaration order.
  test::FakePlatform platform_;
  Keychain& keychain_ = linuxKeychain();
};

TEST_F(LinuxKeychainTest, AddCopyAndUpdateWithTheirStatuses) {
  EXPECT_FALSE(copy(query("a"), status::kItemNotFound).has_value());
  EXPECT_EQ(keychain_.update(query("a"), dataChange("x")), status::kItemNotFound);

  EXPECT_EQ(keychain_.add(item("a", "first")), status::kSuccess);
  // Same class, service and account as the first add, so it counts as a duplicate whatever its
  // data.
  EXPECT_EQ(keychain_.add(item("a", "again")), status::kDuplicateItem);
  EXPECT_EQ(keychain_.add(item("b", "other")), status::kSuccess);
  EXPECT_EQ(copy(query("a")), bytes("first"));
  EXPECT_EQ(copy(query("b")), bytes("other"));

  // The query may carry data of its own: data is never a search key.
  EXPECT_EQ(keychain_.update(item("a", "stale"), dataChange("second")), status::kSuccess);
  EXPECT_EQ(copy(query("a")), bytes("second"));
  EXPECT_EQ(copy(query("b")), bytes("other"));

  KeychainAttributes withoutData = query("a");
  withoutData.returnData.reset();
  EXPECT_FALSE(copy(withoutData).has_value()) << "data only when asked for";
}

TEST_F(LinuxKeychainTest, RejectsMalformedCalls) {
  KeychainAttributes classless = item("a", "x");
  classless.itemClass.reset();
  EXPECT_EQ(keychain_.add(classless), status::kParam);
  // An account that is not valid UTF-8 is refused.
  EXPECT_EQ(keychain_.add(item("\xff", "x")), status::kParam);
  ASSERT_EQ(keychain_.add(item("a", "x")), status::kSuccess);
  KeychainAttributes renaming = dataChange("y");
  renaming.account = "b";
  // An update that changes a search key is refused, and the stored data is left as it was.
  EXPECT_EQ(keychain_.update(query("a"), renaming), status::kParam);
  EXPECT_EQ(copy(query("a")), bytes("x"));
}

TEST_F(LinuxKeychainTest, MatchesOnAccessibilityWhenTheQueryGivesIt) {
  ASSERT_EQ(keychain_.add(item("a", "x")), status::kSuccess);
  KeychainAttributes other = query("a");
  other.accessible = KeychainAccessibility::kAfterFirstUnlock;
  // When the query gives an accessibility, it must equal the stored one; left unset, as in
  // query(), it matches any.
  copy(other, status::kItemNotFound);
  other.accessible = KeychainAccessibility::kWhenUnlockedThisDeviceOnly;
  EXPECT_EQ(copy(other), bytes("x"));
}

TEST_F(LinuxKeychainTest, PersistsPrivatelyWithTheAccessibilityRecorded) {
  // A string_view with an explicit length keeps the leading NUL and the trailing 0xff byte in the
  // data.
  ASSERT_EQ(keychain_.add(item("a", std::string_view("\0\x01 binary\xff", 10))), status::kSuccess);
  struct stat status {};
  ASSERT_EQ(stat(file().c_str(), &status), 0);
  // Only the file's owner can read or write it.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_NE(fileContent().find("\"accessible\":\"whenUnlockedThisDeviceOnly\""), std::string::npos);
  EXPECT_EQ(copy(query("a")), bytes(std::string_view("\0\x01 binary\xff", 10)));
  // Nothing of the temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file().parent_path()), {}), 1);
}

TEST_F(LinuxKeychainTest, AFileItCannotReadIsNeverOverwritten) {
  {
    std::ofstream stream(file());
    // Valid JSON whose item lacks its fields, so the store cannot decode it.
    stream << "{\"items\": [{\"class\": \"genericPassword\"}]}";
  }
  std::string damaged = fileContent();
  copy(query("a"), status::kDecode);
  EXPECT_EQ(keychain_.add(item("a", "x")), status::kDecode);
  EXPECT_EQ(keychain_.update(query("a"), dataChange("x")), status::kDecode);
  // Each failed call leaves the file exactly as it was, byte for byte.
  EXPECT_EQ(fileContent(), damaged);

  std::filesystem::remove(file());
  std::filesystem::create_directory(file());  // neither readable nor replaceable
  // A directory at the file's path gives kIO rather than kDecode.
  copy(query("a"), status::kIO);
  EXPECT_EQ(keychain_.add(item("a", "x")), status::kIO);
}

TEST_F(LinuxKeychainTest, ConcurrentAddsOfOneItemLeaveOneWinner) {
  std::atomic<int> added{0};
  std::atomic<int> duplicates{0};
  std::vector<std::thread> threads;
  // Eight threads add the same service and account, each with different data.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      OSStatus result = keychain_.add(item("shared", "from " + std::to_string(t)));
      (result == status::kSuccess ? added : duplicates)++;
      EXPECT_TRUE(result == status::kSuccess || result == status::kDuplicateItem) << result;
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Exactly one add succeeds, and the other seven get kDuplicateItem.
  EXPECT_EQ(added, 1);
  EXPECT_EQ(duplicates, 7);
}

}  // namespace
}  // namespace corvane::platform
