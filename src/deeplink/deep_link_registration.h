#pragma once

namespace corvane::platform::runtime {
class ClassTable;
}

namespace corvane::deeplink {

// Registers DeepLinkHandler (its initialiser "init", its class methods and class properties) and
// CorvaneDeepLinkDelegate (its initialiser "init" and "application:openURL:options:").
void registerDeepLinkClasses(platform::runtime::ClassTable& table);

}  // namespace corvane::deeplink
