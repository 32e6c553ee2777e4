/*
 * Tests how IdentifierHarvester chooses the vendor identifier. It first reads a stored text
 * through KeychainIdentifierStorage and uses it if it parses as a UUID. Otherwise it takes the
 * platform's identifier and writes it back, first by an add and then by an update when the add
 * fails because the item is there. The fake keychain records each call with its attributes,
 * whereas storedText reads the Linux keychain directly so that nothing is recorded. The Uuid tests
 * at the end pin down which texts parse.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "fingerprint/common/storage/keychain_identifier_storage.h"
#include "fingerprint/common/uuid.h"
#include "fingerprint/harvesters/identifier_harvester.h"
#include "support/dev_mode.h"
#include "support/fake_platform.h"
#include "support/output_lines.h"

namespace corvane::fingerprint {
namespace {

using platform::KeychainAttributes;
using testing::ElementsAre;

constexpr const char* kPlatformId = "6F9619FF-8B86-4D01-B42D-00C04FC964FF";
constexpr const char* kOtherId = "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";

// Copies the text's bytes as they are, with no terminator added.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The exact query the harvester is expected to send first, asking for the stored value data.
KeychainAttributes readQuery() {
  KeychainAttributes query;
  query.itemClass = platform::KeychainItemClass::kGenericPassword;
  query.service = "com.halvex.keychain";
  query.returnData = true;
  query.account = "vendorIdentifier";
  return query;
}

// The attributes of the expected add, which an update also uses as its match query.
KeychainAttributes storedItem(std::string_view text) {
  KeychainAttributes item;
  item.itemClass = platform::KeychainItemClass::kGenericPassword;
  item.valueData = bytes(text);
  item.accessible = platform::KeychainAccessibility::kWhenUnlockedThisDeviceOnly;
  item.service = "com.halvex.keychain";
  item.account = "vendorIdentifier";
  return item;
}

// An update changes only the value data.
KeychainAttributes dataChange(std::string_view text) {
  KeychainAttributes changes;
  changes.valueData = bytes(text);
  return changes;
}

// The exact line printed when a write fails with the given status.
std::string cannotSave(int status) {
  return "Halvex: Cannot save identifier into keychain because error " + std::to_string(status) +
         " occured\n";
}

struct Outcome {
  std::optional<std::string> identifier;
  std::string printed;
};

// One read of the vendor identifier through a new harvester, as a tree build makes it.
Outcome readVendorIdentifier(test::FakePlatform& platform) {
  IdentifierHarvester harvester(std::make_shared<KeychainIdentifierStorage>(), platform.deviceFake);
  testing::internal::CaptureStdout();
  std::optional<Uuid> identifier = harvester.vendorIdentifier();
  std::string printed = testing::internal::GetCapturedStdout();
  return {identifier ? std::optional(identifier->text()) : std::nullopt, printed};
}

// What the keychain holds, read past the fake so that no call is recorded.
std::optional<std::string> storedText() {
  std::optional<std::vector<std::uint8_t>> data;
  platform::linuxKeychain().copyMatching(readQuery(), &data);
  if (!data) return std::nullopt;
  return std::string(data->begin(), data->end());
}

class VendorIdentifierTest : public testing::Test {
 protected:
  Outcome read() { return readVendorIdentifier(platform_); }
  std::optional<std::string> stored() { return storedText(); }
  void store(std::string_view text) {
    ASSERT_EQ(platform::linuxKeychain().add(storedItem(text)), 0);
  }
  std::vector<std::string> operations() { return platform_.keychainFake.operations(); }

  test::FakePlatform platform_;
  test::DevModeScope devMode_{true};  // the lines come unprefixed whatever the switch
};

// On the first read the copy finds nothing, so the platform id is added and the save line printed.
// After that, the stored text wins over a changed platform id, and the read costs one copyMatching
// and no write.
TEST_F(VendorIdentifierTest, FirstRunStoresThePlatformIdentifierThenReadsItBack) {
  Outcome first = read();
  EXPECT_EQ(first.identifier, kPlatformId);
  EXPECT_EQ(first.printed, "Saved item in the keychain\n");
  std::vector<test::FakeKeychain::Call> calls = platform_.keychainFake.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].operation, "copyMatching");
  EXPECT_EQ(calls[0].attributes, readQuery());
  EXPECT_EQ(calls[1].operation, "add");
  EXPECT_EQ(calls[1].attributes, storedItem(kPlatformId));

  platform_.deviceFake.vendorIdentifier = kOtherId;  // the platform's changes; the stored one stays
  Outcome second = read();
  EXPECT_EQ(second.identifier, kPlatformId);
  EXPECT_EQ(second.printed, "");
  EXPECT_THAT(operations(), ElementsAre("copyMatching", "add", "copyMatching"));
}

// A stored UUID in any letter case is returned in upper case. The keychain is neither added to nor
// updated, so the stored text keeps its original case.
TEST(VendorIdentifier, AStoredIdentifierWinsAndIsNeverRewritten) {
  for (std::string text :
       {std::string(kOtherId), std::string("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"),
        std::string("0a1B2c3D-4E5f-4a6b-8C7d-9e0F1a2B3c4d")}) {
    test::FakePlatform platform;
    ASSERT_EQ(platform::linuxKeychain().add(storedItem(text)), 0);
    Outcome outcome = readVendorIdentifier(platform);
    EXPECT_EQ(outcome.identifier, kOtherId) << text;
    EXPECT_EQ(outcome.printed, "");
    EXPECT_THAT(platform.keychainFake.operations(), ElementsAre("copyMatching"));
    EXPECT_EQ(storedText(), text) << "the stored text keeps its letter case";
  }
}

// Each of these texts fails to parse: too long, missing a hyphen, one digit short, not UTF-8, or
// empty. Each time the add fails because the item is already there, and an update then replaces
// the value with the platform id.
TEST(VendorIdentifier, AnUnparsableStoredTextIsReplacedThroughAnUpdate) {
  for (std::string text : {"garbage", "6F9619FF8B864D01B42D00C04FC964FF0000",
                           "6F9619FF-8B86-4D01-B42D-00C04FC964F", "\xff\xfe", ""}) {
    test::FakePlatform platform;
    ASSERT_EQ(platform::linuxKeychain().add(storedItem(text)), 0);
    Outcome outcome = readVendorIdentifier(platform);
    EXPECT_EQ(outcome.identifier, kPlatformId) << text;
    EXPECT_EQ(outcome.printed, "Halvex: Updated item in the keychain\n");
    std::vector<test::FakeKeychain::Call> calls = platform.keychainFake.calls();
    ASSERT_EQ(calls.size(), 3u) << text;
    EXPECT_EQ(calls[1].operation, "add");
    EXPECT_EQ(calls[2].operation, "update");
    EXPECT_EQ(calls[2].attributes, storedItem(kPlatformId));
    EXPECT_EQ(calls[2].changes, dataChange(kPlatformId));
    EXPECT_EQ(storedText(), kPlatformId);
  }
}

// A refused update still returns the platform id and leaves "garbage" stored. Forcing the add's
// status then ends the write with no update, so whether the update fallback runs depends on the
// status the add returns.
TEST_F(VendorIdentifierTest, FailedWritesArePrintedAndThePlatformIdentifierStillReturned) {
  store("garbage");
  platform_.keychainFake.updateStatus = -25308;
  Outcome updateRefused = read();
  EXPECT_EQ(updateRefused.identifier, kPlatformId);
  EXPECT_EQ(updateRefused.printed, cannotSave(-25308));
  EXPECT_EQ(stored(), "garbage");

  platform_.keychainFake.addStatus = -34018;
  Outcome addRefused = read();
  EXPECT_EQ(addRefused.identifier, kPlatformId);
  EXPECT_EQ(addRefused.printed, cannotSave(-34018));
  EXPECT_THAT(operations(), ElementsAre("copyMatching", "add", "update", "copyMatching", "add"));
}

// A failing read is handled as if nothing were stored. The add then fails because kOtherId is
// there, and the update overwrites it with the platform id.
TEST_F(VendorIdentifierTest, AFailedReadCountsAsAnEmptyKeychain) {
  store(kOtherId);
  platform_.keychainFake.copyStatus = -25308;
  Outcome outcome = read();
  EXPECT_EQ(outcome.identifier, kPlatformId);
  EXPECT_EQ(outcome.printed, "Halvex: Updated item in the keychain\n");
  EXPECT_EQ(stored(), kPlatformId);
}

// When the platform gives nothing, or text that does not parse, the result is none. Each read
// makes only a copyMatching and writes nothing.
TEST_F(VendorIdentifierTest, NoIdentifierAnywhereIsNoneWithoutAWrite) {
  for (std::optional<std::string> platformText :
       {std::optional<std::string>(), std::optional<std::string>("not-a-uuid")}) {
    platform_.deviceFake.vendorIdentifier = platformText;
    Outcome outcome = read();
    EXPECT_FALSE(outcome.identifier.has_value());
    EXPECT_EQ(outcome.printed, "");
  }
  EXPECT_THAT(operations(), ElementsAre("copyMatching", "copyMatching"));
  EXPECT_FALSE(stored().has_value());
}

// Six harvesters read the keychain at once while it is empty. All six must return the platform id,
// exactly one add must print the save line, and none may print a failure.
TEST_F(VendorIdentifierTest, ConcurrentFirstReadsEndWithOneStoredText) {
  testing::internal::CaptureStdout();
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([this] {
      IdentifierHarvester harvester(std::make_shared<KeychainIdentifierStorage>(),
                                    platform_.deviceFake);
      std::optional<Uuid> identifier = harvester.vendorIdentifier();
      EXPECT_EQ(identifier ? identifier->text() : "none", kPlatformId);
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::string printed = testing::internal::GetCapturedStdout();
  std::vector<std::string> lines = test::outputLines(printed);
  EXPECT_EQ(stored(), kPlatformId);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Saved item in the keychain"), 1)
      << "exactly one add succeeds:\n"
      << printed;
  EXPECT_EQ(printed.find("Cannot"), std::string::npos) << printed;
}

// Parsing accepts either letter case and text() always writes upper case. The all-zero UUID parses
// like any other. A wrong length, a misplaced hyphen, a non-hex character or a leading sign is
// rejected.
TEST(Uuid, ParsesTheCanonicalFormInEitherCaseAndWritesItInUpperCase) {
  for (const char* text : {kPlatformId, "6f9619ff-8b86-4d01-b42d-00c04fc964ff",
                           "6f9619FF-8b86-4D01-b42D-00c04fc964fF"}) {
    std::optional<Uuid> uuid = Uuid::parse(text);
    ASSERT_TRUE(uuid.has_value()) << text;
    EXPECT_EQ(uuid->text(), kPlatformId);
  }
  EXPECT_EQ(Uuid::parse("00000000-0000-0000-0000-000000000000")->text(),
            "00000000-0000-0000-0000-000000000000");
  for (const char* text :
       {"", "6F9619FF-8B86-4D01-B42D-00C04FC964F", "6F9619FF-8B86-4D01-B42D-00C04FC964FFF",
        "6F9619FF8B86-4D01-B42D-00C04FC964FF-", "{F9619FF-8B86-4D01-B42D-00C04FC964FF",
        "6F9619FF-8B86-4D01-B42D-00C04FC964FG", "+F9619FF-8B86-4D01-B42D-00C04FC964FF"}) {
    EXPECT_FALSE(Uuid::parse(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace corvane::fingerprint
