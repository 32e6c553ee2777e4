#include "ads/ad_view_registration.h"

#include <memory>
#include <optional>

#include "corvane/corvane_ad_view.h"
#include "platform/runtime/class_table.h"
#include "platform/runtime/ui_values.h"

namespace corvane::ads {
namespace {

using platform::runtime::heldBy;
using platform::runtime::instanceOf;
using platform::runtime::Object;
using platform::runtime::RuntimeClass;

// The pager an object holds; an object that holds none stands for a pager with no pages.
std::shared_ptr<ui::PageViewController> pagerOf(const std::shared_ptr<Object>& object) {
  auto pager =
      std::dynamic_pointer_cast<ui::PageViewController>(heldBy<ui::ViewController>(object));
  if (pager != nullptr) return pager;
  return std::make_shared<ui::PageViewController>(
      ui::PageViewController::TransitionStyle::scroll,
      ui::PageViewController::NavigationOrientation::horizontal);
}

// The page next to the one the object holds; none when it holds no view controller.
template <class Neighbour>
std::shared_ptr<Object> neighbourOf(const RuntimeClass& controllerClass, CorvaneAdView& view,
                                    const std::shared_ptr<Object>& pager,
                                    const std::shared_ptr<Object>& page, Neighbour neighbour) {
  std::shared_ptr<ui::ViewController> current = heldBy<ui::ViewController>(page);
  if (current == nullptr) return nullptr;
  return instanceOf(controllerClass, (view.*neighbour)(*pagerOf(pager), *current));
}

}  // namespace

void registerAdView(platform::runtime::ClassTable& table) {
  const RuntimeClass& controllerClass = table.addClass("ViewController");
  RuntimeClass& adView = table.addClass("CorvaneAdView");
  adView.addInitialiser<CorvaneAdView>("initWithCoder:", [](std::optional<Dictionary> archive) {
    return CorvaneAdView::create(platform::runtime::coderFrom(archive));
  });
  adView.addInstanceMethod<CorvaneAdView>("layoutSubviews",
                                          [](CorvaneAdView& self) { self.layoutSubviews(); });
  adView.addInstanceMethod<CorvaneAdView>("handleAdClick",
                                          [](CorvaneAdView& self) { self.handleAdClick(); });
  adView.addInstanceMethod<CorvaneAdView>(
      "pageViewController:viewControllerBeforeViewController:",
      [&controllerClass](CorvaneAdView& self, std::shared_ptr<Object> pager,
                         std::shared_ptr<Object> page) {
        return neighbourOf(controllerClass, self, pager, page,
                           &CorvaneAdView::viewControllerBefore);
      });
  adView.addInstanceMethod<CorvaneAdView>(
      "pageViewController:viewControllerAfterViewController:",
      [&controllerClass](CorvaneAdView& self, std::shared_ptr<Object> pager,
                         std::shared_ptr<Object> page) {
        return neighbourOf(controllerClass, self, pager, page, &CorvaneAdView::viewControllerAfter);
      });
  adView.addInstanceMethod<CorvaneAdView>("presentationCountForPageViewController:",
                                          [](CorvaneAdView& self, std::shared_ptr<Object> pager) {
                                            return self.presentationCount(*pagerOf(pager));
                                          });
  adView.addInstanceMethod<CorvaneAdView>("presentationIndexForPageViewController:",
                                          [](CorvaneAdView& self, std::shared_ptr<Object> pager) {
                                            return self.presentationIndex(*pagerOf(pager));
                                          });
}

}  // namespace corvane::ads
