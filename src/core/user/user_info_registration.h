#pragma once

namespace corvane::platform::runtime {
class ClassTable;
}

namespace corvane::core {

// Registers UserInfo: its nine-argument initialiser, a getter and a setter for each field, and
// its dictionary form.
void registerUserInfo(platform::runtime::ClassTable& table);

}  // namespace corvane::core
