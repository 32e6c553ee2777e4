/*
 * Guards every option with one shared mutex, so a reader on another thread sees either the old
 * value or the new one, never a half-written text. Texts are returned as copies, so a caller's
 * value stays the same after a later set.
 */
#include "corvane/corvane_options.h"

#include <utility>

namespace corvane {

bool CorvaneOptions::showLog() const {
  std::lock_guard lock(mutex_);
  return showLog_;
}

void CorvaneOptions::setShowLog(bool showLog) {
  std::lock_guard lock(mutex_);
  showLog_ = showLog;
}

std::string CorvaneOptions::extraCode() const {
  std::lock_guard lock(mutex_);
  return extraCode_;
}

void CorvaneOptions::setExtraCode(std::string extraCode) {
  std::lock_guard lock(mutex_);
  // The argument is moved in under the lock.
  extraCode_ = std::move(extraCode);
}

bool CorvaneOptions::autoTrackingScreen() const {
  std::lock_guard lock(mutex_);
  return autoTrackingScreen_;
}

void CorvaneOptions::setAutoTrackingScreen(bool autoTrackingScreen) {
  std::lock_guard lock(mutex_);
  autoTrackingScreen_ = autoTrackingScreen;
}

}  // namespace corvane
