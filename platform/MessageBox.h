#pragma once
#include <string>

namespace Platform {
// Shows a modal message box with an OK button and no owner window. Returns
// false when no box could be shown (no display). Setting the environment
// variable ZORVO_NO_MESSAGE_BOX skips the box, for unattended runs.
bool showMessageBox(const std::string& caption, const std::string& text);
} // namespace Platform
