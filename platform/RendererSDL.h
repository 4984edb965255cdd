#pragma once
#include "rend/Renderer.h"
#include <cstdint>

// SDL types, declared here so that code outside platform/ never sees SDL.
struct SDL_Window;
union SDL_Event;

namespace Rend {

// A key press with what the character codes leave out: function keys and
// the modifiers held.
struct KeyStroke {
    int code = 0;        // as keyPressed receives it
    int functionKey = 0; // 1 to 12 for F1 to F12, else 0
    bool shift = false;
    bool alt = false;
    bool control = false;
};

// The platform half of the renderer on SDL2: a window with a
// compatibility-profile GL context (GLEW loads the extensions), the event
// pump and the performance-counter timer.
class RendererSDL : public Renderer {
public:
    RendererSDL();
    ~RendererSDL() override;

    // Creates the window and context, loads the extensions, then calls
    // load() and resized(). A window to be seen needs a display; a hidden
    // one is made off-screen where there is none. Throws "Unable to create window", "Unable to
    // create OpenGL context", "Unable to make OpenGL context current" or
    // "glewInit() failed" (SDL's reason may follow on a second line).
    void init() override;
    // unload(), releaseAll(), cursor back on, window closed. Runs once; a
    // failure of unload() is rethrown after the rest has run.
    void shutdown() override;
    // Handles at most one pending event (with waitForMessages: waits for
    // one). False once the window has closed.
    bool pumpMessages() override;
    void swapBuffers() override;
    // Closes the window now: shutdown() has run when quit() returns.
    void quit() override;
    void refresh() override;
    void setTitle(const std::string& title) override;

    double elapsedTime() override { return timerTotal_; }
    double frameTime() override { return timerFrame_; }
    void resetTimer() override;
    void tickTimer() override;

    // Called after keyPressed for the same press, repeats included, for
    // applications that need function keys or modifiers.
    virtual void keyStroke(const KeyStroke&) {}
    // Between full screen and a window of the requested size; the window
    // size is read back afterwards and passed to resized().
    void toggleFullscreen();

    // Dispatches one event to the hooks (public so tests can feed events).
    void handleEvent(const SDL_Event& event);
    SDL_Window* window() const { return window_; }
    // Makes this renderer's context current again (several in one process).
    void makeCurrent();

private:
    void createWindow();
    void createContext();
    int chosenDisplay() const;
    bool enterFullscreen();
    // The drawable's size in pixels to setWindowSize, then resized().
    void readBackSize(bool tellApplication);
    void closeWindow();
    void destroyWindow();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr; // SDL_GLContext
    bool videoStarted_ = false;
};

// The key code the hooks receive for an SDL key: Escape 27, the navigation
// keys 273 (Up) to 281 (Page Down), modifier keys 0, otherwise the UTF-16
// unit of the character the key types (0 when it types none). `keycode` is
// an SDL_Keycode, `modifiers` an SDL_Keymod.
int translateKey(int32_t keycode, uint16_t modifiers);

} // namespace Rend
