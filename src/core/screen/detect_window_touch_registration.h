#pragma once

namespace corvane::platform::runtime {
class ClassTable;
}

namespace corvane::core {

// Registers the host's window class "DetectWindowTouch": the window's three initialisers
// ("initWithFrame:", "initWithCoder:", "initWithWindowScene:") and its event dispatch
// "sendEvent:".
void registerDetectWindowTouch(platform::runtime::ClassTable& table);

}  // namespace corvane::core
