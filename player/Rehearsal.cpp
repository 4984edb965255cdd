/*
 * Carries out the rehearsal keys and draws their panels. keyStroke pauses or seeks the music,
 * clamping every seek to the span given at construction, and toggles the overlay and the key list.
 * frameDone gathers frame times into a frame rate for overlayText. draw stacks whichever panels
 * are shown in the 640 x 480 overlay. Without a font, the text is printed on standard error once,
 * when its key is pressed.
 */
#include "player/Rehearsal.h"
#include "platform/Audio.h"
#include "rend/DrawingSpaces.h"
#include <GL/glew.h>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kLeft = 276;
constexpr int kRight = 275;
constexpr int kHome = 278;
constexpr float kSeekSeconds = 5.0f;
// The overlay's text height in the 640 x 480 space, whatever the font's size.
constexpr float kLineHeight = 14.0f;

// The track's "BPM" is evaluated at time 0 with 60 as the default. A value of 0 or below also
// gives 60, so the bar length never divides by zero: BPM 120 gives a bar of 4 * 60 / 120 = 2 s.
int beatsPerMinute(const EFX::Track& track)
{
    Core::IntegerValue bpm(60);
    track.evaluate("BPM", 0.0f, &bpm);
    return bpm.value > 0 ? bpm.value : 60;
}

// Names joined by ", ", a new line begun before one would pass 90 characters.
void collectActive(const EFX::Node& node, float time, std::string& names)
{
    for (const Ref<Core::Node>& child : node.children()) {
        // Children that are not EFX::Node are skipped along with their subtrees, and so are
        // inactive effects.
        const auto* effect = dynamic_cast<const EFX::Node*>(child.get());
        if (!effect || !effect->isActiveAt(time))
            continue;
        if (!effect->name().empty()) {
            // The index just after the last newline, so the 90 limit counts only the current line.
            // For example, "a, b" plus "cde" gives 4 - 0 + 3 = 7, so ", " is used. The separator's
            // own length is not counted.
            const size_t lineStart = names.rfind('\n') == std::string::npos ? 0 : names.rfind('\n') + 1;
            if (!names.empty())
                names += names.size() - lineStart + effect->name().size() > 90 ? ",\n" : ", ";
            names += effect->name();
        }
        // Recursion happens even for an unnamed effect, so the named effects under it are still
        // listed, after their parent.
        collectActive(*effect, time, names);
    }
}

// `text` in white on a dark box, its top left at (x, y) of the overlay;
// returns the box's bottom.
float drawPanel(const Rend::Font& font, float x, float y, const std::string& text)
{
    // Both objects live until return, so the box and the text are drawn inside the overlay space
    // they set up.
    Rend::ScreenOverlay overlay;
    Rend::BlendScope blending;
    int32_t width = 0, height = 0;
    font.measureText(text, width, height);
    // Scales the font's pixel size to kLineHeight. The max keeps a size below 1 from blowing up
    // the scale. A 28-pixel font gives a scale of 0.5.
    const float scale = kLineHeight / std::max(1.0f, font.size());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, 0.6f);
    // height is lines * size, and drawText spaces its lines size / 0.63 apart, so this is the
    // scaled height of every line plus a 4-unit margin.
    const float bottom = y + height * scale / 0.63f + 4;
    glRectf(x - 4, y - 4, x + width * scale + 4, bottom);
    glPushMatrix();
    glTranslatef(x, y, 0);
    glScalef(scale, scale, 1);
    font.beginText();
    glColor4f(1, 1, 1, 1);
    // The baseline sits one font size below the panel's top, so the first line's glyphs hang
    // inside the box.
    font.drawText(0, font.size(), text);
    font.endText();
    glPopMatrix();
    return bottom;
}

} // namespace

// barSeconds_ is fixed here. A new "BPM" only takes effect in a new Rehearsal.
Rehearsal::Rehearsal(const EFX::Track& track, float start, float end)
    : track_(track), start_(start), end_(end), barSeconds_(4 * 60.0f / beatsPerMinute(track))
{
}

bool Rehearsal::keyStroke(const Rend::KeyStroke& stroke, const Rend::Font* font)
{
    // Combinations with Alt or Control are left to the caller, such as Alt+Enter for full screen.
    if (stroke.alt || stroke.control)
        return false;
    if (stroke.code == ' ') {
        Audio::pauseMusic(!Audio::musicPaused());
    } else if (stroke.code == kLeft || stroke.code == kRight) {
        const float step = stroke.shift ? barSeconds_ : kSeekSeconds;
        seekBy(stroke.code == kRight ? step : -step);
    } else if (stroke.code == kHome) {
        Audio::seekMusic(start_);
    } else if (stroke.code == 'f' || stroke.code == 'F') {
        overlay_ = !overlay_;
        // Without a font in the show there is nothing to draw with.
        if (!font)
            std::fprintf(stderr, "zorvo: %s\n", overlayText(Audio::musicPosition()).c_str());
    } else if (stroke.functionKey == 1) {
        keys_ = !keys_;
        if (!font)
            std::fprintf(stderr, "%s", keysText().c_str());
    } else {
        // Returning false lets the caller handle the key.
        return false;
    }
    return true;
}

void Rehearsal::seekBy(float seconds)
{
    // The target stays within [start_, end_]. std::clamp requires start_ <= end_.
    const float target = std::clamp(Audio::musicPosition() + seconds, start_, end_);
    Audio::seekMusic(target);
}

void Rehearsal::frameDone(double frameSeconds)
{
    lastFrameSeconds_ = frameSeconds;
    ++windowFrames_;
    windowSeconds_ += frameSeconds;
    // The rate is refreshed once the window reaches half a second. For example, 31 frames over
    // 0.51 s gives about 60.8.
    if (windowSeconds_ >= 0.5) {
        framesPerSecond_ = windowFrames_ / windowSeconds_;
        windowFrames_ = 0;
        windowSeconds_ = 0;
    }
}

std::string Rehearsal::overlayText(float time) const
{
    // snprintf cuts the line off at 159 characters.
    char line[160];
    std::snprintf(line, sizeof(line), "%.1f fps   frame %.1f ms   music %.3f s%s", framesPerSecond_,
                  lastFrameSeconds_ * 1000, time, Audio::musicPaused() ? "   paused" : "");
    const std::string active = activeEffectNames(track_, time);
    return std::string(line) + "\nactive: " + (active.empty() ? "none" : active);
}

std::string Rehearsal::keysText() const
{
    char bar[64];
    // The bar's length is formatted on its own line, because it is the only line of the list that
    // carries a number.
    std::snprintf(bar, sizeof(bar), "Shift+Left/Right   one bar (%.2f s)\n", barSeconds_);
    return std::string("Space              pause / resume\n"
                       "Left/Right         back / forward 5 s\n") +
           bar +
           "Home               restart\n"
           "f                  overlay\n"
           "F1                 this list\n"
           "Alt+Enter          full screen\n"
           "Escape             end\n";
}

float Rehearsal::draw(const Rend::Font& font, float time, float top) const
{
    // Each shown panel goes 8 units below the previous bottom, at x = 8. With none shown, top is
    // returned unchanged.
    float bottom = top;
    if (overlay_)
        bottom = drawPanel(font, 8, bottom + 8, overlayText(time));
    if (keys_)
        bottom = drawPanel(font, 8, bottom + 8, keysText());
    return bottom;
}

// Walks the track depth first, each parent before its children.
std::string activeEffectNames(const EFX::Track& track, float time)
{
    std::string names;
    collectActive(track, time, names);
    return names;
}
