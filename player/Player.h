#pragma once
#include "core/ProgressCallback.h"
#include "efx/Track.h"
#include "platform/ApplicationAdapter.h"
#include "player/FrameSink.h"
#include "player/PlayerOptions.h"
#include "rend/Font.h"

// Draws the loading screen: a white bar that grows with the fraction of
// the package read so far.
class ReadProgress : public Core::ProgressCallback {
public:
    void report(float fraction) override;
};

// The demo player: loads the package, starts the music and, every frame,
// updates and draws the effect track at the music's position until the
// track ends or Escape is released.
class Player : public Rend::ApplicationAdapter {
public:
    explicit Player(const PlayerOptions& options = PlayerOptions());
    ~Player() override;

    void load() override;
    void unload() override;
    void update(float seconds) override;
    void draw() override;
    void keyReleased(int key) override;
    void resized(int width, int height) override;

    EFX::Track* track() const { return track_.get(); }
    // The package that load() opens: the one named on the command line, else
    // "demo.qxc" when it can be opened, else "demo.qxz".
    static std::string choosePackage(const std::string& named);

    // Frames written so far by a capture.
    int capturedFrames() const { return capturedFrames_; }

private:
    void startCapture(const Ref<Core::Resource>& music);
    void captureFrame();

    PlayerOptions options_;
    Ref<EFX::Track> track_;
    Ref<Rend::Font> font_;

    // Off-line capture: the clock is the frame counter, not the music.
    std::unique_ptr<FrameSink> capture_;
    double captureStart_ = 0;
    int capturedFrames_ = 0;
    double captureBegan_ = 0;
};

// The text printed for a glGetError result; empty for GL_NO_ERROR.
const char* glErrorText(unsigned error);

// Reads the first pending GL error and prints its text in translucent white
// at the top left of the 640 x 480 overlay, in `font`.
void drawGLError(const Rend::Font& font);
