// The classes the SDK registers with the object runtime, gathered into its shared table.
#include "ads/ad_view_registration.h"
#include "core/products/product_registration.h"
#include "core/screen/detect_window_touch_registration.h"
#include "core/storage/storage_helper_registration.h"
#include "core/user/user_info_registration.h"
#include "deeplink/deep_link_registration.h"
#include "platform/runtime/class_table.h"
#include "sdk/facade_registration.h"

namespace corvane::platform::runtime {

void registerClasses(ClassTable& table) {
  sdk::registerFacade(table);
  core::registerStorageHelper(table);
  core::registerUserInfo(table);
  core::registerProducts(table);
  deeplink::registerDeepLinkClasses(table);
  core::registerDetectWindowTouch(table);
  ads::registerAdViewClasses(table);
}

}  // namespace corvane::platform::runtime
