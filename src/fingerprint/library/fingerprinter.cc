/*
 * Computes device fingerprints and the vendor device identifier, each in a callback form and a
 * future form. A calculation builds the device-info tree from the configuration, then gives it and
 * a fingerprint function (the host's own or the built-in SHA-256 one) to the tree calculator. The
 * future forms copy the Fingerprinter into a task on the shared executor, which runs the callback
 * form there and moves its result into the future. The identifier source, tree provider and
 * calculator are injected, or built by the one-argument constructor.
 */
#include "corvane/fingerprinter.h"

#include <utility>

#include "base/callback.h"
#include "fingerprint/common/storage/keychain_identifier_storage.h"
#include "fingerprint/fingerprints/compound_tree_builder.h"
#include "fingerprint/fingerprints/fingerprint_tree_calculator.h"
#include "fingerprint/harvesters/identifier_harvester.h"
#include "fingerprint/hashing/sha256_hashing_function.h"
#include "platform/dispatch/concurrent_executor.h"
#include "platform/platform.h"

namespace corvane {
namespace {

// A new built-in function for every operation, or the host's own.
std::shared_ptr<FingerprintFunction> chooseFunction(const FingerprintAlgorithm& algorithm) {
  // The host's function object is shared by every operation that uses it rather than copied.
  if (algorithm.customFunction()) return algorithm.customFunction();
  return std::make_shared<fingerprint::SHA256HashingFunction>();
}

// Runs a completion form on the shared executor and hands its one result to the future, or what
// it threw (a host's fingerprint function may throw), as the completion form hands that to its
// caller.
template <class T, class CompletionForm>
std::future<T> onSharedExecutor(CompletionForm form) {
  // Held by a shared pointer so that the submitted task and this function both reach the same
  // promise.
  auto promise = std::make_shared<std::promise<T>>();
  std::future<T> future = promise->get_future();
  platform::ConcurrentExecutor::shared().submit([form = std::move(form), promise] {
    bool delivered = false;
    try {
      // The form calls back synchronously within this call, so capturing `delivered` and the
      // promise by reference is enough.
      form([&](T result) {
        delivered = true;
        promise->set_value(std::move(result));
      });
    } catch (...) {
      // When the form throws after it has already delivered, the exception is dropped: setting it
      // on a satisfied promise would throw again, and the future keeps the value.
      if (!delivered) promise->set_exception(std::current_exception());
    }
  });
  return future;
}

}  // namespace

Fingerprinter::Fingerprinter(
    ConfigurationHVX configuration,
    std::shared_ptr<const fingerprint::IdentifierHarvesting> identifiers,
    std::shared_ptr<const fingerprint::DeviceInfoTreeProvider> deviceInfoTree,
    std::shared_ptr<const fingerprint::FingerprintTreeCalculator> fingerprintCalculator)
    : configuration_(std::move(configuration)),
      identifiers_(std::move(identifiers)),
      treeProvider_(std::move(deviceInfoTree)),
      fingerprintCalculator_(std::move(fingerprintCalculator)) {}

// Wires the default parts: identifiers from keychain storage and the platform's device, the
// compound tree builder, and the standard tree calculator.
Fingerprinter::Fingerprinter(ConfigurationHVX configuration)
    : Fingerprinter(std::move(configuration),
                    std::make_shared<fingerprint::IdentifierHarvester>(
                        std::make_shared<fingerprint::KeychainIdentifierStorage>(),
                        platform::current().device()),
                    std::make_shared<fingerprint::CompoundTreeBuilder>(),
                    std::make_shared<fingerprint::FingerprintTreeCalculator>()) {}

FingerprintTree Fingerprinter::calculateTree() const {
  // The tree is rebuilt from the configuration on every call; nothing is cached between calls.
  DeviceInfoItem tree = treeProvider_->buildTree(configuration_);
  std::shared_ptr<FingerprintFunction> function = chooseFunction(configuration_.algorithm);
  return fingerprintCalculator_->calculateFingerprints(tree, *function);
}

void Fingerprinter::getFingerprint(
    const std::function<void(std::optional<std::string>)>& completion) const {
  // Runs on the caller's thread, and the completion sees the result before this returns.
  callIfSet(completion, calculateTree().fingerprint());
}

void Fingerprinter::getFingerprintTree(
    const std::function<void(FingerprintTree)>& completion) const {
  callIfSet(completion, calculateTree());
}

void Fingerprinter::getDeviceId(
    const std::function<void(std::optional<std::string>)>& completion) const {
  // An absent vendor identifier reaches the completion as an absent text, not as an error.
  std::optional<fingerprint::Uuid> identifier = identifiers_->vendorIdentifier();
  callIfSet(completion, identifier ? std::optional(identifier->text()) : std::nullopt);
}

std::future<std::optional<std::string>> Fingerprinter::getFingerprint() const {
  // The task captures a copy of this Fingerprinter, so it does not depend on the caller's object
  // staying alive.
  return onSharedExecutor<std::optional<std::string>>(
      [self = *this](const auto& completion) { self.getFingerprint(completion); });
}

std::future<FingerprintTree> Fingerprinter::getFingerprintTree() const {
  return onSharedExecutor<FingerprintTree>(
      [self = *this](const auto& completion) { self.getFingerprintTree(completion); });
}

std::future<std::optional<std::string>> Fingerprinter::getDeviceId() const {
  return onSharedExecutor<std::optional<std::string>>(
      [self = *this](const auto& completion) { self.getDeviceId(completion); });
}

// Every call builds a new Fingerprinter from its own copy of the configuration.
Fingerprinter FingerprinterFactory::getInstance(const ConfigurationHVX& configuration) {
  return Fingerprinter(configuration);
}

}  // namespace corvane
