#pragma once

namespace corvane::platform::runtime {
class ClassTable;
}

namespace corvane::ads {

// Registers the ad view's classes:
// - "CorvaneAdView": its decoding initialiser "initWithCoder:", "layoutSubviews", its tap action
//   "handleAdClick" and the four page data-source selectors;
// - "AdPageViewController", the class of the pages the data source gives: "viewDidLoad", its tap
//   action "handlePageTap" and the navigation delegate's "webView:didFinishNavigation:";
// - "RoundedLayout": "initWithFrame:", "initWithCoder:" and "drawRect:", which a platform's
//   interface files and drawing passes send.
// Other view controllers cross as objects of the class "ViewController", which answers nothing.
void registerAdViewClasses(platform::runtime::ClassTable& table);

}  // namespace corvane::ads
