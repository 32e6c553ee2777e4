#pragma once

namespace corvane::platform::runtime {
class ClassTable;
}

namespace corvane::sdk {

// Registers the facade class "Corvane": its initialiser "init", which makes an instance that holds
// nothing, and the class methods that a runtime caller can send.
void registerFacade(platform::runtime::ClassTable& table);

}  // namespace corvane::sdk
