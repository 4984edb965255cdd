#pragma once
#include "core/ProgressCallback.h"
#include "efx/Track.h"
#include "efx/TrackResource.h"
#include "platform/ApplicationAdapter.h"
#include "player/FrameClock.h"
#include "player/LoadReport.h"
#include "player/PlayerMode.h"
#include "player/PlayerOptions.h"
#include "player/Rehearsal.h"
#include "rend/Font.h"
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace Core { class QXCFormat; }
class OverlayStack;
class RehearsalMode;
class WatchMode;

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
// updates and draws the effect track at the frame clock's time until the
// track ends or Escape is released. What else it does (capture, benchmark,
// --watch, --rehearse, the load report) are its modes (PlayerMode), which
// it calls at fixed points of the show and of each frame.
class Player : public Rend::ApplicationAdapter {
public:
    explicit Player(const PlayerOptions& options = PlayerOptions());
    ~Player() override;

    void load() override;
    // Finishes the modes (a capture is completed), closes the audio and
    // frees the whole show: every object, texture, program and display
    // list, while the GL context exists. Throws, after all that, when a
    // mode could not finish (a capture not completed).
    void unload() override;
    void update(float seconds) override;
    void draw() override;
    void keyReleased(int key) override;
    // The last frame's duration (FrameClock::frameSeconds): measured while
    // playing, exactly 1 / fps in a capture or benchmark.
    double frameTime() override;
    // Alt+Enter toggles full screen; the modes have the other keys.
    void keyStroke(const Rend::KeyStroke& stroke) override;
    void resized(int width, int height) override;

    EFX::Track* track() const { return track_.get(); }
    // The package that load() opens: the one named on the command line, else
    // "demo.qxc" when it can be opened, else "demo.qxz".
    static std::string choosePackage(const std::string& named);

    // Frames drawn so far; in a capture, the frames captured.
    int framesDrawn() const { return clock_.frames(); }
    // Where playing (or capturing) starts and where it stops, in music time.
    float playStart() const { return playStart_; }
    float playEnd() const { return playEnd_; }
    // Null without --rehearse, and without a track.
    const Rehearsal* rehearsal() const;

    // --watch: when the show's JSON or a file it names has changed, packs it
    // again and reloads the show in place at the same music time. An error
    // leaves the last good show playing and is shown over it and on standard
    // error. The watch calls it a few times a second.
    void pollShow();
    // --watch: the error shown over the show; empty when there is none.
    const std::string& showError() const;
    // --watch: the package check's warnings on the show playing, as said
    // on standard error at its reading.
    const std::vector<std::string>& showWarnings() const;
    // --watch: seconds the last successful reload took, packing included.
    double lastReloadSeconds() const;

private:
    void makeModes();
    void startEngine();
    void takeShow(const Core::QXCFormat& format);
    std::vector<std::string> reloadShow(const std::string& package);
    void readPackage(const std::string& package, float musicTime);
    // Reads the package into `format`; its error names the resource.
    void readOrSayWhere(Core::QXCFormat& format, std::istream& bytes, const std::string& package);
    // The package check's warnings on a package about to be read. Frees
    // the show playing, and leaves the registries empty.
    std::vector<std::string> checkPackage(const std::string& package);
    // Frees the show and starts the engine again, empty.
    void clearShow();
    // The frame clock's time, held at the end of a show being written.
    float showTime() const;
    void replaceMusic(const Core::QXCFormat& format, float musicTime);
    void releaseShow();
    void chooseSpan();
    PlayedShow show() const { return {track_.get(), playStart_, playEnd_, musicBytes_}; }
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
    // The music's bytes, for a capture's sound track and so that an
    // unchanged music keeps playing through a --watch reload.
    std::vector<uint8_t> musicBytes_;
    uint32_t seed_ = 0;
    FrameClock clock_;

    // Called in this order at each point. They go before the GL context: a
    // capture's reader holds pixel buffers.
    std::vector<std::unique_ptr<PlayerMode>> modes_;
    // Those of the modes the player asks things of; null when not in use.
    WatchMode* watch_ = nullptr;
    RehearsalMode* rehearsal_ = nullptr;
    LoadReport* loadReport_ = nullptr;
    // --watch: the package last read without error, the show to go back to
    // when a new one fails to load.
    std::string goodPackage_;
};

// The text printed for a glGetError result; empty for GL_NO_ERROR.
const char* glErrorText(unsigned error);

// Takes the frame's first GL error (the one latched, else the one pending)
// and prints its text in translucent white at the top left of the
// 640 x 480 overlay, in `font`, below the overlays' top when given, which
// then goes below the text.
void drawGLError(const Rend::Font& font, Rend::GLErrorLatch& errors, OverlayStack* overlays = nullptr);
