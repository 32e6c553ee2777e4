#include "corvane/ui/application.h"

#include "corvane/ui/notification_center.h"
#include "corvane/ui/window.h"
#include "platform/ui/user_interface_reset.h"

namespace corvane::ui {

Application& Application::shared() {
  static Application* instance = new Application();  // never destroyed: work may run at exit
  return *instance;
}

std::shared_ptr<Window> Application::keyWindow() const {
  std::lock_guard lock(mutex_);
  return keyWindow_.lock();
}

void Application::becomeActive() {
  NotificationCenter::defaultCenter().post(didBecomeActiveNotification);
}

void resetUserInterface() {
  {
    Application& application = Application::shared();
    std::lock_guard lock(application.mutex_);
    application.keyWindow_.reset();
  }
  NotificationCenter& center = NotificationCenter::defaultCenter();
  std::map<NotificationCenter::Token, std::pair<std::string, NotificationCenter::Block>> dropped;
  {
    std::lock_guard lock(center.mutex_);
    dropped.swap(center.observers_);
  }  // the blocks go after the lock is released: their captures may run any destructor
}

}  // namespace corvane::ui
