// Key codes handed to keyPressed/keyReleased.
#include "platform/RendererSDL.h"
#include <SDL.h>
#include <gtest/gtest.h>

// translateKey is expected to give ASCII for printable keys with shift and caps lock applied, a
// control code for a control letter (c gives 3), codes 273 to 281 for the arrows and the editing
// block, and 0 for keys with no code, such as modifiers, F1 and delete.
TEST(KeyTranslation, MapsKeysToTheApplicationCodes)
{
    const struct {
        const char* what;
        int32_t keycode;
        uint16_t modifiers;
        int expected;
    } cases[] = {
        {"escape", SDLK_ESCAPE, KMOD_NONE, 27},
        {"up", SDLK_UP, KMOD_NONE, 273},
        {"down", SDLK_DOWN, KMOD_NONE, 274},
        {"right", SDLK_RIGHT, KMOD_NONE, 275},
        {"left", SDLK_LEFT, KMOD_NONE, 276},
        {"insert", SDLK_INSERT, KMOD_NONE, 277},
        {"home", SDLK_HOME, KMOD_NONE, 278},
        {"end", SDLK_END, KMOD_NONE, 279},
        {"page up", SDLK_PAGEUP, KMOD_NONE, 280},
        {"page down", SDLK_PAGEDOWN, KMOD_NONE, 281},
        {"shifted home", SDLK_HOME, KMOD_LSHIFT, 278},
        {"left shift", SDLK_LSHIFT, KMOD_LSHIFT, 0},
        {"right control", SDLK_RCTRL, KMOD_RCTRL, 0},
        {"left alt", SDLK_LALT, KMOD_NONE, 0},
        {"function key", SDLK_F1, KMOD_NONE, 0},
        {"delete", SDLK_DELETE, KMOD_NONE, 0},
        {"letter", SDLK_a, KMOD_NONE, 'a'},
        {"shifted letter", SDLK_a, KMOD_RSHIFT, 'A'},
        {"caps letter", SDLK_q, KMOD_CAPS, 'Q'},
        {"caps and shift", SDLK_q, KMOD_CAPS | KMOD_LSHIFT, 'q'},
        {"control letter", SDLK_c, KMOD_LCTRL, 3},
        {"digit", SDLK_1, KMOD_NONE, '1'},
        {"shifted digit", SDLK_1, KMOD_LSHIFT, '!'},
        {"space", SDLK_SPACE, KMOD_NONE, ' '},
        {"return", SDLK_RETURN, KMOD_NONE, 13},
        {"backspace", SDLK_BACKSPACE, KMOD_NONE, 8},
        {"tab", SDLK_TAB, KMOD_NONE, 9},
        {"keypad digit with num lock", SDLK_KP_7, KMOD_NUM, '7'},
        {"keypad digit without num lock", SDLK_KP_8, KMOD_NONE, 273},
        {"keypad enter", SDLK_KP_ENTER, KMOD_NONE, 13},
        {"non-ASCII character", 0xe9, KMOD_NONE, 0xe9},
        {"character beyond 16 bits", 0x1F600, KMOD_NONE, 0xD83D},
    };
    // Caps lock and shift cancel out; keypad 8 without num lock acts as the up arrow, 273; a code
    // point above 0xFFFF comes back as its UTF-16 high surrogate.
    for (const auto& c : cases)
        EXPECT_EQ(Rend::translateKey(c.keycode, c.modifiers), c.expected) << c.what;
}
