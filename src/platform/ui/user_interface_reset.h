#pragma once

namespace corvane::ui {

// Forgets the key window and every notification observer, as at process start (for test
// fixtures: the application and the default center live for the whole process).
void resetUserInterface();

}  // namespace corvane::ui
