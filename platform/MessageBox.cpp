#include "platform/MessageBox.h"
#include <SDL.h>
#include <cstdlib>

namespace Platform {

bool showMessageBox(const std::string& caption, const std::string& text)
{
    if (std::getenv("ZORVO_NO_MESSAGE_BOX"))
        return false;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr) == 0;
}

} // namespace Platform
