#include "platform/RendererSDL.h"
#include "platform/PBufferFBO.h"
#include <GL/glew.h>
#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

namespace Rend {

namespace {

// The failure text, with SDL's reason on a second line when it has one.
[[noreturn]] void fail(const char* text)
{
    std::string message = text;
    const char* reason = SDL_GetError();
    if (reason && *reason)
        message += std::string("\n") + reason;
    throw std::runtime_error(message);
}

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// SDL's video drivers that make windows nobody can see.
bool showsNoWindow(const char* driver)
{
    for (const char* unseen : {"offscreen", "dummy", "evdev"})
        if (std::strcmp(driver, unseen) == 0)
            return true;
    return false;
}

int channelBits(int colorBits)
{
    if (colorBits >= 24)
        return 8;
    if (colorBits >= 15)
        return 5;
    return colorBits > 0 ? 1 : 0;
}

KeyStroke describeStroke(int code, SDL_Keycode keycode, uint16_t modifiers)
{
    KeyStroke stroke;
    stroke.code = code;
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12)
        stroke.functionKey = 1 + int(keycode - SDLK_F1);
    stroke.shift = (modifiers & KMOD_SHIFT) != 0;
    stroke.alt = (modifiers & KMOD_ALT) != 0;
    stroke.control = (modifiers & KMOD_CTRL) != 0;
    return stroke;
}

int mouseButton(uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
    }
}

} // namespace

RendererSDL::RendererSDL() = default;

RendererSDL::~RendererSDL()
{
    destroyWindow();
    if (videoStarted_)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void RendererSDL::init()
{
    createWindow();
    glewExperimental = GL_TRUE;
    // A GLX-built GLEW reports a missing GLX display when SDL made the
    // context through EGL (Wayland, off-screen drivers); the GL entry points
    // are loaded by then, so only other results are failures.
    const GLenum glew = glewInit();
    if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY)
        throw std::runtime_error("glewInit() failed");
    // The GL's initial matrix mode and texture unit, set once: Mesa's
    // threaded dispatch answers queries of them from values it tracks
    // itself, which start at 0 instead of what the GL starts with.
    glMatrixMode(GL_MODELVIEW);
    if (GLEW_ARB_multitexture) {
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glClientActiveTextureARB(GL_TEXTURE0_ARB);
    }
    setPBufferFactory(&PBufferFBO::make);
    load();
    resized(windowWidth(), windowHeight());
}

void RendererSDL::createWindow()
{
    const DisplaySettings& ds = displaySettings;
    if (!videoStarted_) {
        // Where no display is named (and no SDL_VIDEODRIVER), SDL is given
        // one driver instead of trying each in turn, the display servers'
        // first, which only print why they cannot start: an unseen window
        // needs no display and gets the off-screen driver (a GL context
        // through EGL); a window to be seen can still go on a console
        // through KMS.
        const bool noDisplay = !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY") && !isSet("SDL_VIDEODRIVER");
        const char* onlyDriver = !noDisplay ? nullptr : ds.hidden ? "offscreen" : "kmsdrm";
        if (onlyDriver)
            SDL_SetHint(SDL_HINT_VIDEODRIVER, onlyDriver);
        // Mesa announces on standard error every driver option set in the
        // environment (mesa_glthread=true among them) unless told to be
        // silent; the player's own lines are the ones a user should read.
        // A MESA_DEBUG of the user's own stays as it is.
        setenv("MESA_DEBUG", "silent", 0);
        SDL_ClearError();
        const int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
        if (onlyDriver)
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (started != 0 && noDisplay && !ds.hidden)
            throw std::runtime_error("Unable to create window\nthere is no display (neither DISPLAY nor "
                                     "WAYLAND_DISPLAY is set)");
        if (started != 0)
            fail("Unable to create window");
        videoStarted_ = true;
    }
    // SDL falls back to its off-screen driver when it finds no display, and
    // would play the show where nobody sees it.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!ds.hidden && driver && showsNoWindow(driver)) {
        const std::string why = !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")
                                    ? "there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"
                                    : std::string("SDL's video driver \"") + driver + "\" shows no window";
        throw std::runtime_error("Unable to create window\n" + why);
    }
    const int channel = channelBits(ds.colorBits);
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    // 32-bit colour carries destination alpha, which the drawing modes that
    // read it and the spline brush's mask need.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, ds.colorBits >= 32 ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, ds.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, ds.stencilBits);
    const int accum = ds.accumBits / 4;
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, accum);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, accum);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, accum);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, accum);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);

    const int display = chosenDisplay();
    SDL_ClearError();
    window_ = SDL_CreateWindow(ds.title.c_str(), SDL_WINDOWPOS_UNDEFINED_DISPLAY(display),
                               SDL_WINDOWPOS_UNDEFINED_DISPLAY(display), ds.width, ds.height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_)
        fail("Unable to create window");

    try {
        createContext();
    } catch (...) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        throw;
    }

    if (displaySettings.fullscreen)
        displaySettings.fullscreen = enterFullscreen();
    if (!ds.hidden)
        SDL_ShowWindow(window_);
    SDL_ShowCursor(SDL_DISABLE);
    readBackSize(false);
}

int RendererSDL::chosenDisplay() const
{
    const int wanted = displaySettings.display;
    const int count = SDL_GetNumVideoDisplays();
    if (wanted <= 0 || wanted < count)
        return std::max(wanted, 0);
    std::fprintf(stderr, "zorvo: there is no display %d (displays: %d); using display 0\n", wanted, count);
    return 0;
}

// Only the exact mode will do; anything else falls back to the window.
bool RendererSDL::enterFullscreen()
{
    const DisplaySettings& ds = displaySettings;
    SDL_DisplayMode wanted{};
    wanted.w = ds.width;
    wanted.h = ds.height;
    wanted.refresh_rate = ds.refreshRate == -1 ? 0 : ds.refreshRate;
    SDL_DisplayMode closest{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    const bool changed = display >= 0 && SDL_GetClosestDisplayMode(display, &wanted, &closest) &&
                         closest.w == ds.width && closest.h == ds.height &&
                         SDL_SetWindowDisplayMode(window_, &closest) == 0 &&
                         SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0;
    if (changed)
        SDL_SetWindowAlwaysOnTop(window_, SDL_TRUE);
    return changed;
}

void RendererSDL::toggleFullscreen()
{
    if (!window_)
        return;
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowAlwaysOnTop(window_, SDL_FALSE);
        SDL_SetWindowSize(window_, displaySettings.width, displaySettings.height);
        displaySettings.fullscreen = false;
    } else {
        // Where the exact mode is refused, the desktop's own size will do:
        // the picture keeps its shape through the picture area.
        displaySettings.fullscreen =
            enterFullscreen() || SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    }
    // The mode asked for is not always the mode given.
    readBackSize(true);
}

void RendererSDL::readBackSize(bool tellApplication)
{
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    setWindowSize(width, height);
    if (tellApplication)
        resized(width, height);
}

void RendererSDL::createContext()
{
    SDL_ClearError();
    context_ = SDL_GL_CreateContext(window_);
    if (!context_)
        fail("Unable to create OpenGL context");
    if (SDL_GL_MakeCurrent(window_, context_) != 0) {
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
        fail("Unable to make OpenGL context current");
    }
    // Frames in step with the display: no tearing, even pacing. A late frame
    // tears rather than waiting a whole refresh, where the driver can do that.
    // An unseen window (captures, tests) runs as fast as it can.
    if (displaySettings.hidden || !displaySettings.vsync)
        SDL_GL_SetSwapInterval(0);
    else if (SDL_GL_SetSwapInterval(-1) != 0)
        SDL_GL_SetSwapInterval(1);
}

void RendererSDL::destroyWindow()
{
    if (context_) {
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
}

void RendererSDL::shutdown()
{
    // Runs once, whether the window was closed or quit() was called; the
    // loop sees `closed_` and draws no more.
    if (closed_)
        return;
    closed_ = true;
    // The renderer's GL objects and the window go even when unloading
    // fails; the failure is passed on afterwards.
    std::exception_ptr failure;
    try {
        unload();
    } catch (...) {
        failure = std::current_exception();
    }
    releaseAll();
    if (window_) {
        SDL_ShowCursor(SDL_ENABLE);
        destroyWindow();
    }
    if (failure)
        std::rethrow_exception(failure);
}

bool RendererSDL::pumpMessages()
{
    if (closed_)
        return false;
    SDL_Event event;
    if (displaySettings.waitForMessages) {
        if (SDL_WaitEvent(&event))
            handleEvent(event);
    } else if (SDL_PollEvent(&event)) {
        handleEvent(event);
    }
    return !closed_;
}

void RendererSDL::handleEvent(const SDL_Event& event)
{
    const uint32_t id = window_ ? SDL_GetWindowID(window_) : 0;
    switch (event.type) {
    case SDL_QUIT:
        shutdown();
        break;
    case SDL_WINDOWEVENT:
        if (event.window.windowID != id)
            break;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // In pixels, which the event's screen units are not on every display.
            readBackSize(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: activated(); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: deactivated(); break;
        case SDL_WINDOWEVENT_CLOSE: shutdown(); break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (event.key.windowID != id)
            break;
        const int key = translateKey(event.key.keysym.sym, event.key.keysym.mod);
        if (event.type == SDL_KEYDOWN) {
            keyPressed(key);
            if (!closed_)
                keyStroke(describeStroke(key, event.key.keysym.sym, event.key.keysym.mod));
        } else {
            keyReleased(key);
        }
        break;
    }
    case SDL_MOUSEMOTION:
        if (event.motion.windowID == id)
            mouseMoved(event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int button = mouseButton(event.button.button);
        if (event.button.windowID != id || button == 0)
            break;
        if (event.type == SDL_MOUSEBUTTONDOWN)
            mousePressed(event.button.x, event.button.y, button);
        else
            mouseReleased(event.button.x, event.button.y, button);
        break;
    }
    case SDL_MOUSEWHEEL: {
        // The wheel arrives as a press of button 5 (forward) or 4 (back).
        if (event.wheel.windowID != id || event.wheel.y == 0)
            break;
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        const int direction = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        mousePressed(x, y, direction > 0 ? 5 : 4);
        break;
    }
    default:
        break;
    }
}

void RendererSDL::swapBuffers()
{
    if (window_ && context_)
        SDL_GL_SwapWindow(window_);
}

void RendererSDL::quit()
{
    if (window_)
        shutdown();
}

void RendererSDL::refresh()
{
    if (!window_)
        return;
    if (!displaySettings.waitForMessages) {
        draw();
        swapBuffers();
        return;
    }
    // Wake the waiting loop: every handled event is followed by a draw.
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_EXPOSED;
    event.window.windowID = SDL_GetWindowID(window_);
    SDL_PushEvent(&event);
}

void RendererSDL::setTitle(const std::string& title)
{
    if (window_)
        SDL_SetWindowTitle(window_, title.c_str());
}

void RendererSDL::resetTimer()
{
    timerLast_ = int64_t(SDL_GetPerformanceCounter());
    timerFrequency_ = int64_t(SDL_GetPerformanceFrequency());
    timerTotal_ = 0.0;
    timerFrame_ = 0.0;
}

void RendererSDL::tickTimer()
{
    const int64_t now = int64_t(SDL_GetPerformanceCounter());
    timerFrame_ = double(now - timerLast_) / double(timerFrequency_);
    timerLast_ = now;
    timerTotal_ += timerFrame_;
}

void RendererSDL::makeCurrent()
{
    if (window_ && context_)
        SDL_GL_MakeCurrent(window_, context_);
    currentRenderer = this;
}

// Key codes --------------------------------------------------------------------

namespace {

int navigationCode(int32_t keycode)
{
    switch (keycode) {
    case SDLK_UP: return 273;
    case SDLK_DOWN: return 274;
    case SDLK_RIGHT: return 275;
    case SDLK_LEFT: return 276;
    case SDLK_INSERT: return 277;
    case SDLK_HOME: return 278;
    case SDLK_END: return 279;
    case SDLK_PAGEUP: return 280;
    case SDLK_PAGEDOWN: return 281;
    default: return 0;
    }
}

// Keypad keys: digits with Num Lock on, the navigation keys printed on
// them with it off.
int keypadCode(int32_t keycode, bool numLock)
{
    static const int32_t digits[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                     SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};
    static const int32_t navigation[] = {SDLK_INSERT, SDLK_END,   SDLK_DOWN, SDLK_PAGEDOWN, SDLK_LEFT,
                                         0,           SDLK_RIGHT, SDLK_HOME, SDLK_UP,       SDLK_PAGEUP};
    for (int i = 0; i < 10; ++i)
        if (keycode == digits[i])
            return numLock ? '0' + i : navigationCode(navigation[i]);
    switch (keycode) {
    case SDLK_KP_PERIOD: return numLock ? '.' : 0;
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PLUS: return '+';
    case SDLK_KP_ENTER: return '\r';
    default: return -1;
    }
}

// The shifted character of a US-layout key.
int shiftedCharacter(int c)
{
    static const char plain[] = "`1234567890-=[]\\;',./";
    static const char shifted[] = "~!@#$%^&*()_+{}|:\"<>?";
    for (int i = 0; plain[i]; ++i)
        if (plain[i] == c)
            return shifted[i];
    return c;
}

} // namespace

int translateKey(int32_t keycode, uint16_t modifiers)
{
    if (int code = navigationCode(keycode))
        return code;
    const int keypad = keypadCode(keycode, (modifiers & KMOD_NUM) != 0);
    if (keypad >= 0)
        return keypad;
    // Modifiers, function keys and the other keys without a character.
    if ((keycode & SDLK_SCANCODE_MASK) || keycode <= 0 || keycode == SDLK_DELETE)
        return 0;

    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    const bool caps = (modifiers & KMOD_CAPS) != 0;
    const bool control = (modifiers & KMOD_CTRL) != 0 && (modifiers & KMOD_ALT) == 0;
    int c = keycode;
    if (c >= 'a' && c <= 'z') {
        if (control)
            return c - 'a' + 1;
        return (shift != caps) ? c - 'a' + 'A' : c;
    }
    if (control) {
        switch (c) {
        case '[': return 27;
        case '\\': return 28;
        case ']': return 29;
        case ' ': return ' ';
        case SDLK_ESCAPE: return 27;
        case SDLK_RETURN: return 10;
        default: return 0;
        }
    }
    if (shift && c < 128)
        return shiftedCharacter(c);
    if (c > 0xFFFF) // the first UTF-16 unit: the high surrogate
        return 0xD800 + ((c - 0x10000) >> 10);
    return c;
}

} // namespace Rend
