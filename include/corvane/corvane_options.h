#pragma once

#include <mutex>
#include <string>

#include "corvane/export.h"

namespace corvane {

// Start-up options. The SDK keeps the very object the host passes to start-up, so a change the
// host makes later is seen from then on; the accessors are safe to call from any thread.
class CORVANE_EXPORT CorvaneOptions {
 public:
  CorvaneOptions() = default;
  virtual ~CorvaneOptions() = default;
  CorvaneOptions(const CorvaneOptions&) = delete;
  CorvaneOptions& operator=(const CorvaneOptions&) = delete;

  // Copied into the debug-log switch at start-up. Default false.
  virtual bool showLog() const;
  virtual void setShowLog(bool showLog);

  // Namespace for the SDK's stored keys and suffix of the app id. Default empty. A text that is
  // not UTF-8 is used with U+FFFD in place of each ill-formed sequence.
  virtual std::string extraCode() const;
  virtual void setExtraCode(std::string extraCode);

  // Whether start-up attaches automatic screen tracking. Default true.
  virtual bool autoTrackingScreen() const;
  virtual void setAutoTrackingScreen(bool autoTrackingScreen);

 private:
  mutable std::mutex mutex_;
  bool showLog_ = false;
  std::string extraCode_;
  bool autoTrackingScreen_ = true;
};

}  // namespace corvane
