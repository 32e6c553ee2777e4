/*
 * Exposes the ad view, its pages and the rounded layout to the platform runtime under class names,
 * so that selectors the platform sends reach C++ methods. registerAdViewClasses creates the page
 * class first, because the ad view's data-source selectors must wrap the pages they return as
 * objects of that class. ControllerClasses makes that choice for each controller. Incoming objects
 * are unwrapped with heldBy. pagerOf and neighbourOf turn the runtime's pager and page arguments
 * into the references that CorvaneAdView's methods take.
 */
#include "ads/ad_view_registration.h"

#include <memory>
#include <optional>

#include "ads/ad_page_view_controller.h"
#include "ads/rounded_layout.h"
#include "corvane/corvane_ad_view.h"
#include "platform/runtime/class_table.h"
#include "platform/runtime/ui_values.h"

namespace corvane::ads {
namespace {

using platform::runtime::heldBy;
using platform::runtime::instanceOf;
using platform::runtime::Object;
using platform::runtime::RuntimeClass;

// The classes a view controller crosses the runtime as: a page answers the page's selectors, any
// other controller none. Both hold it as a ui::ViewController, so the data source takes either.
struct ControllerClasses {
  const RuntimeClass& controller;
  const RuntimeClass& page;

  std::shared_ptr<Object> objectFor(std::shared_ptr<ui::ViewController> held) const {
    // The dynamic check picks the class for each controller: a page gets the page class and its
    // selectors, while a null controller (no neighbour) or any other controller gets the plain
    // class.
    bool isPage = dynamic_cast<AdPageViewController*>(held.get()) != nullptr;
    return instanceOf(isPage ? page : controller, std::move(held));
  }
};

// Only objectFor makes objects of the page class, and only for pages.
AdPageViewController& pageHeldAs(ui::ViewController& held) {
  // This cast is unchecked and relies on the rule above, since the page selectors are registered
  // only on the page class.
  return static_cast<AdPageViewController&>(held);
}

// The pager an object holds; an object that holds none stands for a pager with no pages.
std::shared_ptr<ui::PageViewController> pagerOf(const std::shared_ptr<Object>& object) {
  auto pager =
      std::dynamic_pointer_cast<ui::PageViewController>(heldBy<ui::ViewController>(object));
  if (pager != nullptr) return pager;
  // A new pager with no view controllers is made instead. presentationIndex on it gives 0, and the
  // neighbour methods never read the pager.
  return std::make_shared<ui::PageViewController>(
      ui::PageViewController::TransitionStyle::scroll,
      ui::PageViewController::NavigationOrientation::horizontal);
}

// The page next to the one the object holds; none when it holds no view controller.
template <class Neighbour>
std::shared_ptr<Object> neighbourOf(const ControllerClasses& classes, CorvaneAdView& view,
                                    const std::shared_ptr<Object>& pager,
                                    const std::shared_ptr<Object>& page, Neighbour neighbour) {
  std::shared_ptr<ui::ViewController> current = heldBy<ui::ViewController>(page);
  // A page argument that holds nothing gives no neighbour, without calling the view at all.
  if (current == nullptr) return nullptr;
  // neighbour is a member pointer, so one template serves both viewControllerBefore and
  // viewControllerAfter. The returned controller, null at either end, is wrapped by objectFor.
  return classes.objectFor((view.*neighbour)(*pagerOf(pager), *current));
}

void registerAdView(platform::runtime::ClassTable& table, const ControllerClasses& classes) {
  RuntimeClass& adView = table.addClass("CorvaneAdView");
  // The archive arrives as an optional dictionary. CorvaneAdView::create returns null when the
  // coder it gets has no frame.
  adView.addInitialiser<CorvaneAdView>("initWithCoder:", [](std::optional<Dictionary> archive) {
    return CorvaneAdView::create(platform::runtime::coderFrom(archive));
  });
  adView.addInstanceMethod<CorvaneAdView>("layoutSubviews",
                                          [](CorvaneAdView& self) { self.layoutSubviews(); });
  adView.addInstanceMethod<CorvaneAdView>("handleAdClick",
                                          [](CorvaneAdView& self) { self.handleAdClick(); });
  adView.addInstanceMethod<CorvaneAdView>(
      "pageViewController:viewControllerBeforeViewController:",
      [classes](CorvaneAdView& self, std::shared_ptr<Object> pager, std::shared_ptr<Object> page) {
        return neighbourOf(classes, self, pager, page, &CorvaneAdView::viewControllerBefore);
      });
  adView.addInstanceMethod<CorvaneAdView>(
      "pageViewController:viewControllerAfterViewController:",
      [classes](CorvaneAdView& self, std::shared_ptr<Object> pager, std::shared_ptr<Object> page) {
        return neighbourOf(classes, self, pager, page, &CorvaneAdView::viewControllerAfter);
      });
  adView.addInstanceMethod<CorvaneAdView>("presentationCountForPageViewController:",
                                          [](CorvaneAdView& self, std::shared_ptr<Object> pager) {
                                            // The count always comes from the ad view's content,
                                            // whichever pager object is passed.
                                            return self.presentationCount(*pagerOf(pager));
                                          });
  adView.addInstanceMethod<CorvaneAdView>("presentationIndexForPageViewController:",
                                          [](CorvaneAdView& self, std::shared_ptr<Object> pager) {
                                            return self.presentationIndex(*pagerOf(pager));
                                          });
}

void registerPage(RuntimeClass& page) {
  // These are registered on ui::ViewController because ControllerClasses holds every controller as
  // that type; pageHeldAs recovers the page.
  page.addInstanceMethod<ui::ViewController>(
      "viewDidLoad", [](ui::ViewController& self) { pageHeldAs(self).viewDidLoad(); });
  page.addInstanceMethod<ui::ViewController>(
      "handlePageTap", [](ui::ViewController& self) { pageHeldAs(self).handlePageTap(); });
  // The web view and the navigation cross as the objects the web view sends; the page reads
  // neither.
  page.addInstanceMethod<ui::ViewController>(
      "webView:didFinishNavigation:",
      [](ui::ViewController& self, std::shared_ptr<Object>, std::shared_ptr<Object>) {
        // This goes straight to documentDidLoad, so neither runtime object has to be turned back
        // into a web view or a navigation.
        pageHeldAs(self).documentDidLoad();
      });
}

void registerRoundedLayout(RuntimeClass& layout) {
  layout.addInitialiser<RoundedLayout>("initWithFrame:", [](std::optional<Dictionary> frame) {
    // rectFrom turns the runtime's dictionary into the frame that the C++ constructor takes.
    return std::make_shared<RoundedLayout>(platform::runtime::rectFrom(frame));
  });
  layout.addInitialiser<RoundedLayout>("initWithCoder:", [](std::optional<Dictionary> archive) {
    return RoundedLayout::create(platform::runtime::coderFrom(archive));
  });
  layout.addInstanceMethod<RoundedLayout>("drawRect:",
                                          [](RoundedLayout& self, std::optional<Dictionary> rect) {
                                            // The drawing pass's rectangle is converted the same
                                            // way before RoundedLayout clips to it.
                                            self.draw(platform::runtime::rectFrom(rect));
                                          });
}

}  // namespace

void registerAdViewClasses(platform::runtime::ClassTable& table) {
  // The page class is added before the ad view so that its reference can go into
  // ControllerClasses. The plain ViewController class gets no methods.
  RuntimeClass& page = table.addClass("AdPageViewController");
  registerPage(page);
  registerAdView(table, ControllerClasses{table.addClass("ViewController"), page});
  registerRoundedLayout(table.addClass("RoundedLayout"));
}

}  // namespace corvane::ads
