#pragma once

#include <memory>
#include <string>
#include <vector>

#include "corvane/export.h"
#include "corvane/ui/responder.h"
#include "corvane/ui/view.h"

namespace corvane::ui {

// Manages one view, loaded the first time it is asked for. Hosts derive from it for their screens.
class CORVANE_EXPORT ViewController : public Responder {
 public:
  ViewController() = default;

  // The controller's view, loaded (loadView(), then viewDidLoad()) on first use.
  const std::shared_ptr<View>& view();
  bool isViewLoaded() const { return view_ != nullptr; }
  // Creates the view; the base makes a plain view over the main screen's bounds (zero on a
  // screen the host did not declare). An override calls setView.
  virtual void loadView();
  // Runs once, right after the view is loaded.
  virtual void viewDidLoad() {}

  // "<TypeName: 0x…>": the object's dynamic type and address, so two controllers of one type
  // read differently. Subclasses may say something else.
  virtual std::string description() const;

  // Presenting: the presented controller is held by its presenter until dismissed.
  std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
  std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
  void present(const std::shared_ptr<ViewController>& controller);
  // Dismisses what this controller presents; on a presented controller, dismisses itself.
  void dismiss();

  // Containment: children are held by their parent.
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const {
    return children_;
  }
  std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
  void addChildViewController(const std::shared_ptr<ViewController>& child);
  void removeFromParentViewController();

  // The superview of the controller's view, else its parent, else its presenter.
  std::shared_ptr<Responder> nextResponder() const override;

 protected:
  void setView(std::shared_ptr<View> view);

 private:
  std::shared_ptr<View> view_;
  std::shared_ptr<ViewController> presented_;
  std::weak_ptr<ViewController> presenting_;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::weak_ptr<ViewController> parent_;
};

}  // namespace corvane::ui
