#pragma once
#include "core/ProgressCallback.h"
#include "efx/Track.h"
#include "efx/TrackResource.h"
#include "platform/ApplicationAdapter.h"
#include "player/CaptureProgress.h"
#include "player/ErrorOverlay.h"
#include "player/FrameReader.h"
#include "player/FrameSink.h"
#include "player/FrameStats.h"
#include "player/FrameWriter.h"
#include "player/LoadReport.h"
#include "player/PlayerOptions.h"
#include "player/Rehearsal.h"
#include "rend/Font.h"
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace Core { class QXCFormat; }
class ShowWatcher;

// Draws the loading screen: a white bar that grows with the fraction of
// the package read so far, inside the renderer's picture area. Given a
// format and a load report, it charges each resource read to the report.
class ReadProgress : public Core::ProgressCallback {
public:
    ReadProgress(const Core::QXCFormat* format = nullptr, LoadReport* loadReport = nullptr);
    void report(float fraction) override;

private:
    void drawLoadingScreen(float fraction);

    const Core::QXCFormat* format_;
    LoadReport* loadReport_;
    bool drawnOnce_ = false;
    std::chrono::steady_clock::time_point lastDrawn_;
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
    // Alt+Enter toggles full screen; with --rehearse, the rehearsal keys.
    void keyStroke(const Rend::KeyStroke& stroke) override;
    void resized(int width, int height) override;

    EFX::Track* track() const { return track_.get(); }
    // The package that load() opens: the one named on the command line, else
    // "demo.qxc" when it can be opened, else "demo.qxz".
    static std::string choosePackage(const std::string& named);

    // Frames written so far by a capture.
    int capturedFrames() const { return capturedFrames_; }
    // Where playing (or capturing) starts and where it stops, in music time.
    float playStart() const { return playStart_; }
    float playEnd() const { return playEnd_; }
    // Null without --rehearse.
    const Rehearsal* rehearsal() const { return rehearsal_.get(); }

    // --watch: when the show's JSON or a file it names has changed, packs it
    // again and reloads the show in place at the same music time. An error
    // leaves the last good show playing and is shown over it and on standard
    // error. update() calls it a few times a second.
    void pollShow();
    // --watch: the error shown over the show; empty when there is none.
    const std::string& showError() const { return errorOverlay_.text(); }
    // --watch: seconds the last successful reload took, packing included.
    double lastReloadSeconds() const { return lastReloadSeconds_; }

private:
    void startEngine();
    void takeShow(const Core::QXCFormat& format);
    void reloadShow(const std::string& package);
    void readPackage(const std::string& package, float musicTime);
    void replaceMusic(const Core::QXCFormat& format, float musicTime);
    void showError(const std::string& text);
    void releaseShow();
    void chooseSpan();
    // Capture and benchmark render off-line, on the frame clock.
    bool offline() const { return !options_.capture.empty() || options_.benchmark; }
    void startCapture(const Ref<Core::Resource>& music);
    void captureFrame();
    void finishCapture();
    void finishBenchmark();
    // Records the frame drawn at `showTime`, after waiting for the GL to finish it.
    void measureFrame(float showTime, double drawBegan);
    void endReached();
    // Black outside the picture area, whatever the show drew there.
    void blackenBars();

    PlayerOptions options_;
    Ref<EFX::Track> track_;
    // Owns the track's tree and breaks it when dropped.
    Ref<EFX::TrackResource> trackResource_;
    Ref<Rend::Font> font_;

    float playStart_ = 0;
    float playEnd_ = 0;
    std::unique_ptr<Rehearsal> rehearsal_;
    // --verbose: printed after the first frame, then dropped.
    std::unique_ptr<LoadReport> loadReport_;

    // Off-line capture: the clock is the frame counter, not the music.
    // Frames go from the GL through the reader's pixel buffers to the
    // writer's thread; reader and writer are dropped before the GL context.
    std::unique_ptr<FrameReader> frameReader_;
    std::unique_ptr<FrameWriter> capture_;
    std::unique_ptr<CaptureProgress> progress_;
    int capturedFrames_ = 0;
    double captureBegan_ = 0;

    // --benchmark: the frame clock as in a capture, and each frame's times.
    std::unique_ptr<FrameStats> benchmark_;
    double benchmarkBegan_ = 0;
    double frameUpdateSeconds_ = 0;
    uint32_t seed_ = 0;
    // --watch: the show's files, the package last read without error (the
    // show to go back to when a new one fails to load), and its music bytes,
    // so an unchanged music keeps playing through a reload.
    std::unique_ptr<ShowWatcher> watcher_;
    std::string goodPackage_;
    std::vector<uint8_t> musicBytes_;
    double lastPoll_ = 0;
    double lastReloadSeconds_ = 0;
    ErrorOverlay errorOverlay_;
};

// The text printed for a glGetError result; empty for GL_NO_ERROR.
const char* glErrorText(unsigned error);

// Takes the frame's first GL error (the one latched, else the one pending)
// and prints its text in translucent white at the top left of the
// 640 x 480 overlay, in `font`.
void drawGLError(const Rend::Font& font, Rend::GLErrorLatch& errors);
