#pragma once

#include <concepts>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "corvane/configuration_hvx.h"
#include "corvane/export.h"
#include "corvane/fingerprint_tree.h"

namespace corvane {

namespace fingerprint {
class DeviceInfoTreeProvider;
class FingerprintTreeCalculator;
class IdentifierHarvesting;
}  // namespace fingerprint

// The device fingerprint: builds the device-information tree afresh on every call, fingerprints
// every node and hands out the root's fingerprint, the whole tree or the vendor identifier. Hosts
// get one from FingerprinterFactory. Nothing is cached and nothing fails: a value the device
// cannot give shows as "Undefined" in the tree.
//
// The completion forms call the completion exactly once, on the calling thread, before they
// return; with an empty completion they do the same work and call nothing. The forms without a
// completion do the same work on the platform's shared concurrent executor and deliver its result
// through the future; what a host's fingerprint function throws reaches the completion forms'
// caller, and comes out of the future's get().
class CORVANE_EXPORT Fingerprinter {
 public:
  // Builds on the given collaborators; the SDK's own default ones come with
  // FingerprinterFactory::getInstance.
  Fingerprinter(
      ConfigurationHVX configuration,
      std::shared_ptr<const fingerprint::IdentifierHarvesting> identifiers,
      std::shared_ptr<const fingerprint::DeviceInfoTreeProvider> deviceInfoTree,
      std::shared_ptr<const fingerprint::FingerprintTreeCalculator> fingerprintCalculator);

  // The root's fingerprint; never absent.
  void getFingerprint(const std::function<void(std::optional<std::string>)>& completion) const;
  void getFingerprintTree(const std::function<void(FingerprintTree)>& completion) const;
  // The vendor identifier in upper-case canonical UUID text; absent when the device has none.
  void getDeviceId(const std::function<void(std::optional<std::string>)>& completion) const;

  std::future<std::optional<std::string>> getFingerprint() const;
  std::future<FingerprintTree> getFingerprintTree() const;
  std::future<std::optional<std::string>> getDeviceId() const;

 private:
  friend class FingerprinterFactory;

  // The default collaborators: the keychain-backed identifier harvester, the tree of the three
  // default harvesters and a fingerprint calculator.
  explicit Fingerprinter(ConfigurationHVX configuration);

  FingerprintTree calculateTree() const;

  ConfigurationHVX configuration_;
  std::shared_ptr<const fingerprint::IdentifierHarvesting> identifiers_;
  std::shared_ptr<const fingerprint::DeviceInfoTreeProvider> treeProvider_;
  std::shared_ptr<const fingerprint::FingerprintTreeCalculator> fingerprintCalculator_;
};

// A class that makes fingerprinters from a configuration, with a class-level getInstance.
template <class T>
concept FingerprinterInstanceProviding = requires(const ConfigurationHVX& configuration) {
  { T::getInstance(configuration) } -> std::same_as<Fingerprinter>;
};

// Makes a new fingerprinter on every call; there is no shared one.
class CORVANE_EXPORT FingerprinterFactory {
 public:
  static Fingerprinter getInstance(const ConfigurationHVX& configuration);
};

static_assert(FingerprinterInstanceProviding<FingerprinterFactory>);

}  // namespace corvane
