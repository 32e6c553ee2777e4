/*
 * A view that fetches an ad and shows its pages in a horizontal pager. Construction goes through
 * make, which builds the view and then runs initView to add a white container with a tap
 * recognizer for clicks. showAd waits kFetchDelay seconds on the main queue, and then fetchAd
 * requests the ad. fetchFinished, back on the main queue, stores the pages and size, resizes the
 * height constraints and builds the pager. The view is the pager's data source: pageAt makes a new
 * AdPageViewController for an index into adContent_, and the neighbour and presentation methods
 * answer from those indices.
 */
#include "corvane/corvane_ad_view.h"

#include <utility>

#include "ads/ad_page_view_controller.h"
#include "base/quoted_list.h"
#include "base/standard_output.h"
#include "corvane/corvane_ad_helper.h"
#include "corvane/size.h"
#include "platform/dispatch/queue.h"

namespace corvane {
namespace {

constexpr double kFetchDelay = 1.0;

}  // namespace

// Raw integers map to the two ad types by the enum's own values; any other number gives none.
std::optional<CorvaneAdView::AdType> CorvaneAdView::adTypeFromRawValue(int64_t rawValue) {
  switch (rawValue) {
    case static_cast<int64_t>(AdType::BANNER):
      return AdType::BANNER;
    case static_cast<int64_t>(AdType::PRODUCT):
      return AdType::PRODUCT;
    default:
      return std::nullopt;
  }
}

CorvaneAdView::CorvaneAdView(ConstructionKey, ui::Rect frame, std::optional<AdType> adType,
                             std::optional<std::string> adId)
    : ui::View(frame), adType_(adType), adId_(std::move(adId)) {}

std::shared_ptr<CorvaneAdView> CorvaneAdView::make(ui::Rect frame, std::optional<AdType> adType,
                                                   std::optional<std::string> adId) {
  auto view = std::make_shared<CorvaneAdView>(ConstructionKey(), frame, adType, std::move(adId));
  // initView runs only after make_shared, because its tap recognizer takes a shared reference to
  // the view.
  view->initView();
  return view;
}

std::shared_ptr<CorvaneAdView> CorvaneAdView::create(const std::shared_ptr<ui::View>& /*context*/,
                                                     AdType adType, std::string adId) {
  // The context is unused and the frame starts empty; layoutSubviews later sizes the container to
  // the view's bounds.
  return make({}, adType, std::move(adId));
}

std::shared_ptr<CorvaneAdView> CorvaneAdView::create(const ui::Coder& coder) {
  if (!coder.frame) return nullptr;
  // A decoded view has neither an ad type nor an ad id, so fetchAd and handleAdClick do nothing
  // for it.
  return make(*coder.frame, std::nullopt, std::nullopt);
}

void CorvaneAdView::initView() {
  htmlView_ = std::make_shared<ui::View>();
  htmlView_->setBackgroundColor(ui::Color::white());
  addSubview(htmlView_);
  htmlView_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
      sharedSelf<CorvaneAdView>(), &CorvaneAdView::handleAdClick));
}

void CorvaneAdView::setOnClickAd(ClickHandler onClickAd) { onClickAd_ = std::move(onClickAd); }

void CorvaneAdView::handleAdClick() {
  // Both an ad id and a handler are needed. The product id passed is always empty.
  if (adId_ && onClickAd_) onClickAd_(*adId_, "");
}

void CorvaneAdView::layoutSubviews() {
  ui::View::layoutSubviews();
  // This keeps the container covering the whole view at every layout pass.
  htmlView_->setFrame(bounds());
}

void CorvaneAdView::showAd() { checkAuthenticationAndFetchAd(); }

void CorvaneAdView::checkAuthenticationAndFetchAd() {
  // The view is captured strongly, so it stays alive until the delayed fetch has started.
  platform::dispatch::mainQueue().asyncAfter(
      kFetchDelay, [self = sharedSelf<CorvaneAdView>()] { self->fetchAd(); });
}

void CorvaneAdView::fetchAd() {
  if (!adId_) return;
  // Any type other than PRODUCT, including none, is sent as BANNER.
  std::string adType = adType_ == AdType::PRODUCT ? "PRODUCT" : "BANNER";
  printLine("Fetching ad... " + *adId_ + " | " + adType);
  CorvaneAdHelper::getAd(
      *adId_, adType,
      [weakView = std::weak_ptr(sharedSelf<CorvaneAdView>())](std::optional<AdItem> ad) {
        platform::dispatch::mainQueue().async(
            [weakView, ad = std::move(ad)]() mutable { fetchFinished(weakView, std::move(ad)); });
      });
}

// Each use of the view goes through the weak reference: a view released meanwhile still has the
// answer's lines written, and nothing else happens.
void CorvaneAdView::fetchFinished(const std::weak_ptr<CorvaneAdView>& weakView,
                                  std::optional<AdItem> ad) {
  if (!ad) {
    printLine("Failed to fetch ad");
    return;
  }
  printLine("Ad fetched successfully");
  std::shared_ptr<CorvaneAdView> view = weakView.lock();
  if (view != nullptr) {
    view->adContent_ = ad->adData();
    view->adWidth_ = ad->size().width();
    view->adHeight_ = ad->size().height();
  }
  printLine("Ad fetched: " +
            text::quotedList(view != nullptr ? view->adContent_ : std::vector<std::string>{},
                             text::ControlEscape::braced));
  if (view == nullptr) return;

  // The height follows the ad's aspect ratio, on the height constraints the view holds itself. A
  // width of 0 gives no ratio: the constraints are then left as they are.
  if (view->adWidth_ != 0) {
    // For example, an ad of 300 by 250 on a view 360 wide gives 250 / 300 × 360 = 300 for each
    // height constraint.
    double ratio = static_cast<double>(view->adHeight_) / static_cast<double>(view->adWidth_);
    double height = view->bounds().size.width * ratio;
    // Only constraints held by this view whose first attribute is height are changed.
    for (const std::shared_ptr<ui::LayoutConstraint>& constraint : view->constraints()) {
      if (constraint->firstAttribute() == ui::LayoutAttribute::height) {
        constraint->setConstant(height);
      }
    }
  }
  view->setNeedsLayout();
  // Layout runs now, so the container's bounds reflect the new height before createViewPager sizes
  // the pager's view to them.
  view->layoutIfNeeded();
  view->createViewPager();
}

void CorvaneAdView::createViewPager() {
  // A new pager is made on every successful fetch, with this view as its data source.
  auto pager = std::make_shared<ui::PageViewController>(
      ui::PageViewController::TransitionStyle::scroll,
      ui::PageViewController::NavigationOrientation::horizontal);
  pager->setDataSource(
      std::static_pointer_cast<ui::PageViewControllerDataSource>(sharedSelf<CorvaneAdView>()));
  pager->view()->setTranslatesAutoresizingMaskIntoConstraints(true);

  // The content size is only logged.
  if (std::shared_ptr<ui::ScrollView> scroller = pager->scrollView()) {
    ui::Size content = scroller->contentSize();
    printLine("Content size: " + Size{content.width, content.height}.description());
  }

  // This walks the responder chain from the view to the first view controller and makes the pager
  // its child. When none is found, the pager's view is still added below.
  for (std::shared_ptr<ui::Responder> responder = sharedSelf<ui::Responder>(); responder != nullptr;
       responder = responder->nextResponder()) {
    if (auto controller = std::dynamic_pointer_cast<ui::ViewController>(responder)) {
      controller->addChildViewController(pager);
      break;
    }
  }

  htmlView_->addSubview(pager->view());
  pager->view()->setFrame(htmlView_->bounds());

  if (adContent_.empty()) return;  // an empty pager is shown
  // Only the first page is made here; the pager asks viewControllerBefore and viewControllerAfter
  // for the others as the user scrolls.
  pager->setViewControllers({pageAt(0)}, ui::PageViewController::NavigationDirection::forward,
                            true);
}

std::shared_ptr<ui::ViewController> CorvaneAdView::pageAt(int64_t index) const {
  // An out-of-range index gives null, which the data-source methods return as no page.
  if (index < 0 || index >= static_cast<int64_t>(adContent_.size())) return nullptr;
  return std::make_shared<AdPageViewController>(adContent_[static_cast<size_t>(index)], adId_,
                                                index);
}

std::shared_ptr<ui::ViewController> CorvaneAdView::viewControllerBefore(
    ui::PageViewController& /*pager*/, ui::ViewController& page) {
  auto* adPage = dynamic_cast<AdPageViewController*>(&page);
  if (adPage == nullptr || adPage->index() <= 0) return nullptr;
  // A page of an earlier, longer ad may lie past the current content: it has no neighbour.
  std::shared_ptr<ui::ViewController> before = pageAt(adPage->index() - 1);
  // This logs the index of the current page, not the index of the one returned.
  if (before != nullptr) printLine("index " + std::to_string(adPage->index()));
  return before;
}

std::shared_ptr<ui::ViewController> CorvaneAdView::viewControllerAfter(
    ui::PageViewController& /*pager*/, ui::ViewController& page) {
  auto* adPage = dynamic_cast<AdPageViewController*>(&page);
  // With no content, size minus one is -1, so no page has a next one. With 3 pages, index 2 is the
  // last.
  if (adPage == nullptr || adPage->index() >= static_cast<int64_t>(adContent_.size()) - 1) {
    return nullptr;
  }
  return pageAt(adPage->index() + 1);
}

int64_t CorvaneAdView::presentationCount(ui::PageViewController& /*pager*/) {
  return static_cast<int64_t>(adContent_.size());
}

int64_t CorvaneAdView::presentationIndex(ui::PageViewController& pager) {
  // This is the index of the first shown controller, or 0 when none is shown or it is not a page.
  if (pager.viewControllers().empty()) return 0;
  auto* adPage = dynamic_cast<AdPageViewController*>(pager.viewControllers().front().get());
  return adPage != nullptr ? adPage->index() : 0;
}

}  // namespace corvane
