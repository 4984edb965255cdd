#include "platform/MessageBox.h"
#include <SDL.h>
#include <cstdlib>

namespace Platform {

namespace {

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

bool showMessageBox(const std::string& caption, const std::string& text)
{
    // Unattended runs (CI, scripts, a terminal over ssh) must never wait
    // for a click nobody can give; the text is on standard error anyway.
    if (std::getenv("ZORVO_NO_MESSAGE_BOX"))
        return false;
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY"))
        return false;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr) == 0;
}

} // namespace Platform
