#pragma once
#include "core/ProgressCallback.h"
#include "efx/Track.h"
#include "efx/TrackResource.h"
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
    // Finishes a capture, closes the audio and frees the whole show: every
    // object, texture, program and display list, while the GL context
    // exists. Throws, after all that, when the capture could not be completed.
    void unload() override;
    void update(float seconds) override;
    void draw() override;
    void keyReleased(int key) override;
    // The last frame's duration: measured while playing, exactly 1 / fps in
    // a capture, so what runs on frame time (particles) is the same at any
    // render speed.
    double frameTime() override;
    void resized(int width, int height) override;

    EFX::Track* track() const { return track_.get(); }
    // The package that load() opens: the one named on the command line, else
    // "demo.qxc" when it can be opened, else "demo.qxz".
    static std::string choosePackage(const std::string& named);

    // Frames written so far by a capture.
    int capturedFrames() const { return capturedFrames_; }

private:
    void releaseShow();
    void startCapture(const Ref<Core::Resource>& music);
    void captureFrame();

    PlayerOptions options_;
    Ref<EFX::Track> track_;
    // Owns the track's tree and breaks it when dropped.
    Ref<EFX::TrackResource> trackResource_;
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
