/*
 * Exercises the public Fingerprinter made by FingerprinterFactory, mostly over the fake platform
 * and, in the FingerprinterOnLinux tests, over the real Linux one. Each operation has a completion
 * form, which these tests expect to call back exactly once on the calling thread before it
 * returns, and a future form that runs on another thread. Expected fingerprints are rebuilt from
 * the fake device's known values, which form a tree of 14 nodes. The Linux tests start this same
 * binary as a child process to show that the stored device id lasts from one process to the next.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "corvane/fingerprinter.h"
#include "platform/device/device.h"
#include "support/fake_platform.h"
#include "support/fingerprint_support.h"
#include "support/scoped_data_home.h"
#include "support/temp_directory.h"

namespace corvane {
namespace {

using test::allFingerprints;
using test::sha256Hex;

// 64 lowercase hex digits, the length of a SHA-256 digest written as hex.
const std::regex kFingerprint("[0-9a-f]{64}");
// The 8-4-4-4-12 UUID layout, in upper case only.
const std::regex kCanonicalUuid("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}");

// Every call returns a new instance; InstancesAreNewButAgree relies on this.
Fingerprinter sha256Fingerprinter() {
  return FingerprinterFactory::getInstance({HalvexVersion::kV1, FingerprintAlgorithm::sha256()});
}

// Calls a completion form and returns what the completion received, checking that it was called
// once, on this thread, before the form returned.
template <class T, class Form>
T completedWith(Form form) {
  // The optional stays empty if the completion never runs.
  std::optional<T> received;
  int calls = 0;
  std::thread::id thread;
  // The count and the thread are recorded inside the completion and only checked after form
  // returns. A callback made later, or made on another thread, therefore fails the checks.
  form([&](T value) {
    received = std::move(value);
    ++calls;
    thread = std::this_thread::get_id();
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(thread, std::this_thread::get_id());
  return std::move(*received);
}

class FingerprinterTest : public testing::Test {
 protected:
  test::FakePlatform platform_;
};

TEST_F(FingerprinterTest, TheFakeDevicesTreeGivesAKnownRootFingerprint) {
  // Hardware has five leaves. Some values keep a trailing NUL, which shows they come from the
  // system byte reads (see system_control_test); "390.0x844.0" is a Size description.
  std::string hardware =
      sha256Hex(sha256Hex("iPhone") + sha256Hex(std::string_view("D79AP\0", 6)) +
                sha256Hex("390.0x844.0") + sha256Hex("6151585792") + sha256Hex("6"));
  // The four operating-system leaves all end in NUL. The kernel version text gets its NUL appended
  // here.
  std::string operatingSystem = sha256Hex(
      sha256Hex(std::string_view("22.1.0\0", 7)) + sha256Hex(std::string_view("Darwin\0", 7)) +
      sha256Hex(std::string_view("20B92\0", 6)) +
      sha256Hex(std::string("Darwin Kernel Version 22.1.0: Sun Oct  9 20:19:12 PDT 2022") + '\0'));
  std::string identifiers = sha256Hex(sha256Hex("6F9619FF-8B86-4D01-B42D-00C04FC964FF"));
  // The root hashes its three category fingerprints in this order: hardware, operating system,
  // identifiers.
  std::string root = sha256Hex(hardware + operatingSystem + identifiers);

  Fingerprinter fingerprinter = sha256Fingerprinter();
  EXPECT_EQ(completedWith<std::optional<std::string>>(
                [&](const auto& completion) { fingerprinter.getFingerprint(completion); }),
            root);
  FingerprintTree tree = completedWith<FingerprintTree>(
      [&](const auto& completion) { fingerprinter.getFingerprintTree(completion); });
  EXPECT_EQ(tree.fingerprint(), root);
  EXPECT_EQ(tree.child("Hardware")->fingerprint(), hardware);
  EXPECT_EQ(tree.child("Operating System")->fingerprint(), operatingSystem);
  EXPECT_EQ(tree.child("Identifiers")->fingerprint(), identifiers);
  EXPECT_EQ(*tree.child("Identifiers")->child("Vendor identifier")->info().value.infoText(),
            "6F9619FF-8B86-4D01-B42D-00C04FC964FF");
  for (const std::string& fingerprint : allFingerprints(tree)) {
    EXPECT_TRUE(std::regex_match(fingerprint, kFingerprint)) << fingerprint;
  }
  // 14 = 1 root + 3 categories + 5 hardware leaves + 4 operating-system leaves + 1 identifier
  // leaf.
  EXPECT_EQ(allFingerprints(tree).size(), 14u);
}

TEST_F(FingerprinterTest, WithoutSha256EveryNodeIsNotSupported) {
  platform_.sha256Fake.available = false;
  Fingerprinter fingerprinter = sha256Fingerprinter();
  // The future form's root gives the same marker as every node does.
  EXPECT_EQ(fingerprinter.getFingerprint().get(), "not_support");
  EXPECT_EQ(allFingerprints(fingerprinter.getFingerprintTree().get()),
            std::vector<std::string>(14, "not_support"));
}

// Records the thread it runs on and returns a fixed text.
class ThreadRecordingFunction : public FingerprintFunction {
 public:
  // The mutex is needed because the future form calls fingerprint from a thread other than the one
  // the test reads from.
  explicit ThreadRecordingFunction(std::string text) : text_(std::move(text)) {}
  std::string fingerprint(std::span<const std::uint8_t>) override {
    std::lock_guard lock(mutex_);
    threads_.push_back(std::this_thread::get_id());
    return text_;
  }
  std::vector<std::thread::id> threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  std::string text_;
  std::mutex mutex_;
  std::vector<std::thread::id> threads_;
};

// One completion call hashes all 14 nodes on the test thread. The future form then adds 14 more
// calls, 28 in all, and the last of them comes from another thread.
TEST_F(FingerprinterTest, ACustomFunctionIsUsedOnTheOperationsThread) {
  auto function = std::make_shared<ThreadRecordingFunction>("h\xc3\xa9");
  Fingerprinter fingerprinter = FingerprinterFactory::getInstance(
      {HalvexVersion::kV1, FingerprintAlgorithm::custom(function)});
  EXPECT_EQ(completedWith<std::optional<std::string>>(
                [&](const auto& completion) { fingerprinter.getFingerprint(completion); }),
            "")
      << "a text outside ASCII is an empty fingerprint, not \"Undefined\"";
  EXPECT_EQ(function->threads(), std::vector<std::thread::id>(14, std::this_thread::get_id()));

  EXPECT_EQ(fingerprinter.getFingerprint().get(), "");
  std::vector<std::thread::id> threads = function->threads();
  ASSERT_EQ(threads.size(), 28u);
  EXPECT_NE(threads.back(), std::this_thread::get_id()) << "the asynchronous form runs elsewhere";
}

// Throws on every call, so the first node hashed ends the build.
class ThrowingFunction : public FingerprintFunction {
 public:
  std::string fingerprint(std::span<const std::uint8_t>) override {
    throw std::runtime_error("no fingerprint today");
  }
};

// The completion form lets the exception out of the call itself, while each future keeps it until
// get. Reading the device id afterwards shows that the failed jobs did not stop later work.
TEST_F(FingerprinterTest, WhatACustomFunctionThrowsComesOutOfTheFuture) {
  Fingerprinter fingerprinter = FingerprinterFactory::getInstance(
      {HalvexVersion::kV1, FingerprintAlgorithm::custom(std::make_shared<ThrowingFunction>())});
  EXPECT_THROW(fingerprinter.getFingerprint([](std::optional<std::string>) {}), std::runtime_error)
      << "the completion form hands it to its caller";
  std::future<std::optional<std::string>> fingerprint = fingerprinter.getFingerprint();
  std::future<FingerprintTree> tree = fingerprinter.getFingerprintTree();
  EXPECT_THROW(fingerprint.get(), std::runtime_error);
  EXPECT_THROW(tree.get(), std::runtime_error);
  EXPECT_EQ(fingerprinter.getDeviceId().get(), "6F9619FF-8B86-4D01-B42D-00C04FC964FF")
      << "the executor still works";
}

TEST_F(FingerprinterTest, AsynchronousFormsDeliverWhatTheCompletionFormsDo) {
  Fingerprinter fingerprinter = sha256Fingerprinter();
  // All three futures are started before any completion form runs, so the two forms overlap in
  // time.
  std::future<std::optional<std::string>> fingerprint = fingerprinter.getFingerprint();
  std::future<FingerprintTree> tree = fingerprinter.getFingerprintTree();
  std::future<std::optional<std::string>> deviceId = fingerprinter.getDeviceId();
  EXPECT_EQ(fingerprint.get(), completedWith<std::optional<std::string>>(
                                   [&](const auto& c) { fingerprinter.getFingerprint(c); }));
  EXPECT_EQ(allFingerprints(tree.get()),
            allFingerprints(completedWith<FingerprintTree>(
                [&](const auto& c) { fingerprinter.getFingerprintTree(c); })));
  EXPECT_EQ(deviceId.get(), "6F9619FF-8B86-4D01-B42D-00C04FC964FF");
}

// With the fake device's vendor identifier removed and nothing stored, the id is nullopt. A
// lowercase text stored under the same service and account the harvester reads then becomes the
// id, in upper case.
TEST_F(FingerprinterTest, DeviceIdIsTheVendorIdentifiersCanonicalText) {
  Fingerprinter fingerprinter = sha256Fingerprinter();
  platform_.deviceFake.vendorIdentifier.reset();
  auto deviceId = [&] {
    return completedWith<std::optional<std::string>>(
        [&](const auto& completion) { fingerprinter.getDeviceId(completion); });
  };
  EXPECT_EQ(deviceId(), std::nullopt);

  platform::KeychainAttributes item;
  item.itemClass = platform::KeychainItemClass::kGenericPassword;
  item.service = "com.halvex.keychain";
  item.account = "vendorIdentifier";
  std::string lower = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
  item.valueData = std::vector<std::uint8_t>(lower.begin(), lower.end());
  // add returns 0 on success; the assertion stops the test if the item could not be written.
  ASSERT_EQ(platform::linuxKeychain().add(item), 0);
  EXPECT_EQ(deviceId(), "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
  // The tree's identifier leaf shows the same upper-case text as getDeviceId.
  EXPECT_EQ(*completedWith<FingerprintTree>(
                 [&](const auto& completion) { fingerprinter.getFingerprintTree(completion); })
                 .child("Identifiers")
                 ->child("Vendor identifier")
                 ->info()
                 .value.infoText(),
            "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
}

TEST_F(FingerprinterTest, InstancesAreNewButAgree) {
  Fingerprinter first = sha256Fingerprinter();
  Fingerprinter second = sha256Fingerprinter();
  EXPECT_EQ(first.getFingerprint().get(), second.getFingerprint().get());
  EXPECT_EQ(first.getDeviceId().get(), second.getDeviceId().get());
}

// Eight tree futures run at once on one instance. Stdout is captured so that lines printed by the
// identifier harvester stay out of the test log. The last tree serves as the reference for the
// other seven.
TEST_F(FingerprinterTest, ConcurrentOperationsOnOneInstanceAreIndependent) {
  Fingerprinter fingerprinter = sha256Fingerprinter();
  testing::internal::CaptureStdout();
  std::vector<std::future<FingerprintTree>> trees;
  for (int i = 0; i < 8; ++i) trees.push_back(fingerprinter.getFingerprintTree());
  std::vector<std::string> expected = allFingerprints(trees.back().get());
  trees.pop_back();
  for (std::future<FingerprintTree>& tree : trees) EXPECT_EQ(allFingerprints(tree.get()), expected);
  testing::internal::GetCapturedStdout();
}

// No FakePlatform is used here, so the Linux platform supplies the device values and the hashing.
TEST(FingerprinterOnLinux, FingerprintIsSha256Hex) {
  test::ScopedDataHome home;
  testing::internal::CaptureStdout();
  std::optional<std::string> fingerprint = sha256Fingerprinter().getFingerprint().get();
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(fingerprint.has_value());
  EXPECT_TRUE(std::regex_match(*fingerprint, kFingerprint)) << *fingerprint;
}

// Run only as the child process of the test below: prints the device id for it to read.
TEST(FingerprinterOnLinux, DISABLED_PrintDeviceIdForTheParentProcess) {
  // Prints "none" when there is no id, so the parent's pattern still finds a value.
  std::optional<std::string> deviceId = sha256Fingerprinter().getDeviceId().get();
  std::printf("device-id=%s\n", deviceId.value_or("none").c_str());
}

// The output of this test program running only the test above.
std::string runChildProcess() {
  // /proc/self/exe names the running test binary. The single quotes keep a path with spaces as one
  // word for the shell, and 2>&1 merges stderr into what the pipe reads.
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string command =
      "'" + self +
      "' --gtest_also_run_disabled_tests"
      " --gtest_filter=FingerprinterOnLinux.DISABLED_PrintDeviceIdForTheParentProcess"
      " 2>&1";
  // If popen fails, the empty result makes the parent's regex_search fail and explain why.
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string output;
  char chunk[4096];
  while (size_t count = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, count);
  pclose(pipe);
  return output;
}

// Skipped when the machine gives no identifier, since there would be nothing to store. The first
// child stores the id and prints the save line. The second child prints nothing about the
// keychain, yet shows the same canonical id.
TEST(FingerprinterOnLinux, DeviceIdIsStableAcrossProcesses) {
  if (!platform::linuxDevice().identifierForVendor()) GTEST_SKIP() << "no machine id here";
  test::ScopedDataHome home;
  std::string first = runChildProcess();
  std::string second = runChildProcess();
  std::smatch firstId;
  std::smatch secondId;
  ASSERT_TRUE(std::regex_search(first, firstId, std::regex("device-id=(\\S+)"))) << first;
  ASSERT_TRUE(std::regex_search(second, secondId, std::regex("device-id=(\\S+)"))) << second;
  EXPECT_TRUE(std::regex_match(firstId[1].str(), kCanonicalUuid)) << first;
  EXPECT_EQ(firstId[1].str(), secondId[1].str());
  EXPECT_NE(first.find("Saved item in the keychain\n"), std::string::npos) << first;
  EXPECT_EQ(second.find("keychain"), std::string::npos) << "the second process reads it back";
}

}  // namespace
}  // namespace corvane
