#pragma once
#include "core/Countable.h"
#include <string>

namespace Rend {

// A font rasterised into ready-to-draw glyphs. The FontRegistry finds
// fonts by name.
class Font : public Core::Countable {
public:
    std::string name;
};

} // namespace Rend
