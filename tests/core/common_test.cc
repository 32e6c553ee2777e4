#include "core/crypto/common.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/crypto/hex_data.h"
#include "support/app_secret.h"
#include "support/dev_mode.h"

namespace corvane::core {
namespace {

using namespace std::string_literals;

TEST(CommonDigests, KnownAnswersOverUtf8Bytes) {
  EXPECT_EQ(Common::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Common::sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // é is hashed as its two UTF-8 bytes C3 A9.
  EXPECT_EQ(Common::md5("café"), "07117fe4a1ebd544965dc19573183da2");
  EXPECT_EQ(Common::sha256("café"),
            "850f7dc43910ff890f8879c0ed26fe697c93a067ad93a7d50f466a7028a9bf4e");
  EXPECT_EQ(Common::md5("\xC3\xA9"), "66ddcd97cfdeabb2f6fb8a999b4bc76f");
}

TEST(HexData, PairsOfCharacters) {
  struct Case {
    std::string text;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"", ""s},
      {"a", ""s},
      {"abc", "\xAB"s},  // the final odd character is never examined
      {"abz", "\xAB"s},
      {"AbCd", "\xAB\xCD"s},
      {"abcd", "\xAB\xCD"s},
      {"zz", std::nullopt},
      {"0x", std::nullopt},
      {" a", std::nullopt},
      {"ab1g", std::nullopt},  // the second pair fails after the first succeeded
      {"+f", "\x0F"s},
      {"-0", "\x00"s},
      {"-1", std::nullopt},
      {"++", std::nullopt},
      {"ab\xC3\xA9", "\xAB"s},       // ab followed by é: three characters
      {"e\xCC\x81", ""s},            // e and a combining accent are one character
      {"0e\xCC\x81", std::nullopt},  // the pair 0 + é is not a hexadecimal byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dataFromHexString(c.text), c.bytes) << "text: " << c.text;
  }
}

TEST(CommonDecrypt, KnownAnswerAndRoundTrip) {
  // Encrypted independently of the SDK (AES-256-ECB, NUL padding) under MD5 hex of "partner-42".
  const std::string secret = "280c9e20d3db968464052e2e4e1cde75fc10acbcd7975b17a91e40ba1cfe3da0";
  EXPECT_EQ(Common::decrypt(secret, "partner-42"), "https://example.test/api");
  EXPECT_EQ(
      Common::decrypt(test::makeAppSecret("https://example.test/api", "partner-42"), "partner-42"),
      "https://example.test/api");

  const std::string url = "https://back-end.example.test:8443/v1";
  for (const std::string& key : {"PARTNER_CODE"s, ""s, "clé"s}) {
    EXPECT_EQ(Common::decrypt(test::makeAppSecret(url, key), key), url) << "key: " << key;
  }
}

TEST(CommonDecrypt, CleansThePlaintext) {
  struct Case {
    std::string plaintext;
    std::string expected;
  };
  const Case cases[] = {
      // Trimming runs before NUL removal: blanks ahead of the NUL padding survive.
      {"  x  ", "x  "},
      {"ab\0cd"s, "abcd"},
      {"\n\t https://a.test \r\n", "https://a.test \r\n"},
      {" https://b.test\t", "https://b.test"},  // a whole block: nothing stands behind the tab
      {"   ", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Common::decrypt(test::makeAppSecret(c.plaintext, "key"), "key"), c.expected);
  }
}

TEST(CommonDecrypt, FailuresGiveTheEmptyTextAndALogLine) {
  test::DevModeScope devMode(true);
  const std::string block = test::makeAppSecret("0123456789abcdef", "key");
  struct Case {
    std::string encrypted;
    std::string logLine;
  };
  const Case cases[] = {
      {"", ""},
      {"a", ""},  // no cipher bytes at all
      {block.substr(0, 30), "MMP: Invalid encrypted data length\n"},
      {"zz" + block, "MMP: Invalid encrypted data\n"},
      {test::makeAppSecret("\xFF\xFE valid?", "key"),
       "MMP: Decryption resulted in non-UTF8 data: 16 bytes\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(Common::decrypt(c.encrypted, "key"), "") << c.encrypted;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.logLine) << c.encrypted;
  }
}

TEST(CommonDecrypt, OddLengthAndBlocks) {
  const std::string secret = test::makeAppSecret("https://twin.test", "key");
  EXPECT_EQ(Common::decrypt(secret + "f", "key"), "https://twin.test");
  // ECB: equal cipher blocks give equal plaintext blocks.
  const std::string block = test::makeAppSecret("abcdefghijklmnop", "key");
  EXPECT_EQ(Common::decrypt(block + block, "key"), "abcdefghijklmnopabcdefghijklmnop");
  // A wrong key gives garbage or nothing, never the plaintext.
  EXPECT_NE(Common::decrypt(secret, "other"), "https://twin.test");
}

}  // namespace
}  // namespace corvane::core
