#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvane/ad_item.h"
#include "corvane/export.h"
#include "corvane/ui/coder.h"
#include "corvane/ui/page_view_controller.h"
#include "corvane/ui/view.h"

namespace corvane {

// The view that shows the retail-media ad of one placement. After showAd() it waits one second,
// fetches the ad, sets its own height constraints to the ad's aspect ratio and shows the ad's
// pages side by side, one web view each, to be swiped through. Each time a page finishes loading
// an impression is reported. Progress is written to standard output as plain lines.
//
// Like every view it belongs to the main queue. Place it in a view controller's hierarchy before
// the ad arrives: the pager it shows is held by the first view controller up its responder chain.
class CORVANE_EXPORT CorvaneAdView : public ui::View, public ui::PageViewControllerDataSource {
 public:
  // Sent to the back end by name. Raw values: BANNER 0, PRODUCT 1.
  enum class AdType : int64_t { BANNER = 0, PRODUCT = 1 };
  // The type of a raw value; none for a value that names no type.
  static std::optional<AdType> adTypeFromRawValue(int64_t rawValue);

  using ClickHandler = std::function<void(const std::string& adId, const std::string& productId)>;

  // A view for the placement, with a zero frame. The context is not used.
  static std::shared_ptr<CorvaneAdView> create(const std::shared_ptr<ui::View>& context,
                                               AdType adType, std::string adId);
  // A view decoded from an archive, none when the archive holds no view. It has no placement, so
  // it never fetches.
  static std::shared_ptr<CorvaneAdView> create(const ui::Coder& coder);

  // Fetches the ad one second from now, on the main queue. Every call fetches once more; every
  // fetched ad stacks a new pager over the earlier ones.
  void showAd();
  // Sets the handler a tap on the ad's content view calls with the ad id and an empty product id.
  void setOnClickAd(ClickHandler onClickAd);
  // The content view's tap: calls the click handler, when one is set and the view has an ad id.
  void handleAdClick();

  // The content view covers the whole view.
  void layoutSubviews() override;

  // The pages, made afresh on every request; "before" writes the index of the page being left.
  std::shared_ptr<ui::ViewController> viewControllerBefore(ui::PageViewController& pager,
                                                           ui::ViewController& page) override;
  std::shared_ptr<ui::ViewController> viewControllerAfter(ui::PageViewController& pager,
                                                          ui::ViewController& page) override;
  int64_t presentationCount(ui::PageViewController& pager) override;
  int64_t presentationIndex(ui::PageViewController& pager) override;

 private:
  struct ConstructionKey {
    explicit ConstructionKey() = default;
  };

 public:
  CorvaneAdView(ConstructionKey, ui::Rect frame, std::optional<AdType> adType,
                std::optional<std::string> adId);

 private:
  static std::shared_ptr<CorvaneAdView> make(ui::Rect frame, std::optional<AdType> adType,
                                             std::optional<std::string> adId);
  static void fetchFinished(const std::weak_ptr<CorvaneAdView>& weakView, std::optional<AdItem> ad);

  void initView();
  void checkAuthenticationAndFetchAd();
  void createViewPager();
  void fetchAd();
  // The pages the view shows, from the page at `index`; none outside the content.
  std::shared_ptr<ui::ViewController> pageAt(int64_t index) const;

  std::optional<AdType> adType_;
  std::optional<std::string> adId_;
  std::shared_ptr<ui::View> htmlView_;
  int64_t adWidth_ = 0;
  int64_t adHeight_ = 0;
  std::vector<std::string> adContent_;
  ClickHandler onClickAd_;
};

}  // namespace corvane
