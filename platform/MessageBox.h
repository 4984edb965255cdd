#pragma once
#include <string>

namespace Platform {
// Shows a modal message box with an OK button and no owner window. Returns
// false when no box was shown: there is no display (neither DISPLAY nor
// WAYLAND_DISPLAY is set), the box could not be made, or the environment
// variable ZORVO_NO_MESSAGE_BOX is set (unattended runs).
bool showMessageBox(const std::string& caption, const std::string& text);
} // namespace Platform
