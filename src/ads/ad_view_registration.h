#pragma once

namespace corvane::platform::runtime {
class ClassTable;
}

namespace corvane::ads {

// Registers "CorvaneAdView": its decoding initialiser "initWithCoder:", "layoutSubviews", its tap
// action "handleAdClick" and the four page data-source selectors. The view controllers these
// take and give cross as objects of the class "ViewController".
void registerAdView(platform::runtime::ClassTable& table);

}  // namespace corvane::ads
