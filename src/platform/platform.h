#pragma once

// The phone platform's services, each behind a small interface of our own. The base class is the
// real Linux platform: each accessor returns that family's Linux implementation. A test derives
// from it, overrides only the services it fakes and installs itself with ScopedPlatform; the SDK
// reaches every service through current().
namespace corvane::platform {

class AppDirectories;
class Bundle;
class Clock;
class Device;
class InterfaceAddresses;
class Locale;
class Telephony;
class SystemName;
class UserDefaults;
class Keychain;
class Sha256Facility;
class SystemValues;
class HttpTransport;
namespace dispatch {
class Scheduler;
}

class Platform {
 public:
  Platform() = default;
  virtual ~Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  virtual AppDirectories& appDirectories();
  virtual Bundle& bundle();
  virtual Device& device();
  virtual InterfaceAddresses& interfaceAddresses();
  virtual SystemName& systemName();
  virtual UserDefaults& userDefaults();
  virtual Keychain& keychain();
  virtual Locale& locale();
  virtual Telephony& telephony();
  virtual Sha256Facility& sha256Facility();
  virtual SystemValues& systemValues();
  // The scheduler behind every queue. The transport completes on a queue of its own scheduler, so
  // a platform that replaces dispatch() replaces httpTransport() with it.
  virtual dispatch::Scheduler& dispatch();
  virtual HttpTransport& httpTransport();
  // The clock of dispatch(): delays and timestamps always read the same clock.
  Clock& clock();
};

// The platform in force: the installed one, or the real platform when none is installed.
Platform& current();

// Installs a platform for the lifetime of this object and restores the previous one afterwards.
// The installed platform must outlive the scope.
class ScopedPlatform {
 public:
  explicit ScopedPlatform(Platform& platform);
  ~ScopedPlatform();
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

 private:
  Platform* previous_;
};

}  // namespace corvane::platform
