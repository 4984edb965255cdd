#include "player/Player.h"
#include "player/BenchmarkMode.h"
#include "player/CaptureMode.h"
#include "player/LoadReportMode.h"
#include "player/OverlayStack.h"
#include "player/RehearsalMode.h"
#include "player/WatchMode.h"
#include "efx/AllClasses.h"
#include "efx/LimitNotice.h"
#include "core/CreatorRegistry.h"
#include "core/QXCFormat.h"
#include "core/Random.h"
#include "core/ResourceReader.h"
#include "efx/TrackResource.h"
#include "img/ImageRegistry.h"
#include "math/Perlin.h"
#include "platform/Audio.h"
#include "audio/MusicResource.h"
#include "rend/DrawingSpaces.h"
#include "rend/Registries.h"
#include "sg/MeshRegistry.h"
#include "sg/SceneRegistry.h"
#include "tools/PackageCheck.h"
#include <GL/glew.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {
constexpr int kEscape = 27;
} // namespace

namespace {

// Draws the loading screen inside the picture area with black around it,
// or, without a letterboxed renderer, in the viewport as it is.
class LoadingScreenArea {
public:
    LoadingScreenArea()
    {
        if (!Rend::currentRenderer)
            return;
        int area[4];
        Rend::currentRenderer->pictureArea(area);
        if (area[2] == Rend::currentRenderer->windowWidth() && area[3] == Rend::currentRenderer->windowHeight())
            return;
        letterboxed_ = true;
        Rend::ClearColorScope black(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glViewport(area[0], area[1], area[2], area[3]);
        glScissor(area[0], area[1], area[2], area[3]);
        glEnable(GL_SCISSOR_TEST);
    }
    ~LoadingScreenArea()
    {
        if (letterboxed_)
            glDisable(GL_SCISSOR_TEST);
    }
    LoadingScreenArea(const LoadingScreenArea&) = delete;
    LoadingScreenArea& operator=(const LoadingScreenArea&) = delete;

private:
    Rend::ViewportScope viewport_;
    bool letterboxed_ = false;
};

} // namespace

ReadProgress::ReadProgress(const Core::QXCFormat* format, LoadReport* loadReport)
    : format_(format), loadReport_(loadReport)
{
}

void ReadProgress::report(float fraction)
{
    if (loadReport_ && format_ && !format_->entries().empty())
        loadReport_->chargeResource(*format_->entries().back().resource);
    // Each bar waits for a buffer swap, which can take longer than reading
    // a small resource: the bar is redrawn at most 30 times a second, and
    // always when it is full.
    const auto now = std::chrono::steady_clock::now();
    if (drawnOnce_ && fraction < 1.0f && now - lastDrawn_ < std::chrono::milliseconds(33))
        return;
    drawnOnce_ = true;
    lastDrawn_ = now;
    drawLoadingScreen(fraction);
    if (Rend::currentRenderer)
        Rend::currentRenderer->swapBuffers();
    if (loadReport_)
        loadReport_->charge("drawing the loading bar");
}

void ReadProgress::drawLoadingScreen(float fraction)
{
    LoadingScreenArea area;
    {
        Rend::ClearColorScope red(1, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    {
        Rend::QuadFrame frame(0, 640, 0, 480);
        glColor3f(0, 0, 0);
        glBegin(GL_QUADS);
        glVertex2f(0, 0);
        glVertex2f(640, 0);
        glVertex2f(640, 480);
        glVertex2f(0, 480);
        glEnd();

        // The bar ends at fraction x 608, not at 32 + fraction x 576: at the
        // start it is empty and it never quite reaches the frame.
        glColor3f(1, 1, 1);
        glBegin(GL_QUAD_STRIP);
        glVertex2f(32, 232);
        glVertex2f(32, 248);
        glVertex2f(fraction * 608.0f, 232);
        glVertex2f(fraction * 608.0f, 248);
        glEnd();

        glBegin(GL_LINE_LOOP);
        glVertex2f(30, 230);
        glVertex2f(610, 230);
        glVertex2f(610, 250);
        glVertex2f(30, 250);
        glEnd();
    }
    glFlush();
}

Player::Player(const PlayerOptions& options)
    : options_(options),
      // A capture or benchmark renders off-line, on the frame clock.
      clock_(!options.capture.empty() || options.benchmark ? FrameClock::offline(options.fps) : FrameClock())
{
    displaySettings.title = "Player";
    displaySettings.width = options.width;
    displaySettings.height = options.height;
    displaySettings.colorBits = 32;
    displaySettings.fullscreen = options.fullscreen;
    displaySettings.waitForMessages = false;
    displaySettings.display = options.display;
    displaySettings.vsync = options.vsync;
    setPictureAspect(options.aspectWidth, options.aspectHeight);
    if (clock_.offline()) {
        // A capture or benchmark renders at its own pace into an unseen window.
        displaySettings.fullscreen = false;
        displaySettings.hidden = true;
    }
    makeModes();
}

void Player::makeModes()
{
    // The order is the order of the calls: the load report charges the start
    // of the show after a capture has decoded the music and prints after the
    // first frame is captured; the watch's error is drawn under the
    // rehearsal's overlay.
    if (!options_.capture.empty())
        modes_.push_back(std::make_unique<CaptureMode>(options_, *this, clock_));
    if (options_.benchmark)
        modes_.push_back(std::make_unique<BenchmarkMode>(options_.fps, options_.benchmarkJson));
    if (options_.watch) {
        const Core::FileReach reach = options_.allowOutside ? Core::FileReach::Anywhere : Core::FileReach::InsideBase;
        auto watch = std::make_unique<WatchMode>(options_.package, reach, *this,
                                                 [this](const std::string& package) { return reloadShow(package); });
        watch_ = watch.get();
        modes_.push_back(std::move(watch));
    }
    if (options_.rehearse) {
        auto rehearsal = std::make_unique<RehearsalMode>(*this);
        rehearsal_ = rehearsal.get();
        modes_.push_back(std::move(rehearsal));
    }
    if (options_.verbose) {
        auto report = std::make_unique<LoadReportMode>(options_.capture.empty()
                                                           ? "starting the music"
                                                           : "starting the capture (decoding the music)");
        loadReport_ = &report->report();
        modes_.push_back(std::move(report));
    }
}

Player::~Player()
{
    // A fatal error can leave the show loaded. It goes now, while the GL
    // context exists, and the modes are dropped unfinished: a capture is
    // abandoned, a benchmark not reported.
    watch_ = nullptr;
    rehearsal_ = nullptr;
    loadReport_ = nullptr;
    modes_.clear();
    if (window())
        shutdown();
}

std::string Player::choosePackage(const std::string& named)
{
    if (!named.empty())
        return named;
    std::ifstream probe("demo.qxc", std::ios::binary);
    return probe ? "demo.qxc" : "demo.qxz";
}

void Player::load()
{
    // Without --seed, the wall clock: processor time at start-up is nearly the
    // same on every run and would give every run the same layout.
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    seed_ = options_.seeded ? options_.seed : static_cast<uint32_t>(now);
    startEngine();

    // A capture or benchmark renders off-line and never plays a sound: it
    // opens no device.
    if (!clock_.offline())
        Audio::initAudio();
    setClearColor(0, 0, 0, 1);
    if (loadReport_) {
        loadReport_->charge("starting up (window, classes, audio)");
        loadReport_->audio(!clock_.offline() ? Audio::outputDescription()
                                             : "none: a capture or benchmark renders off-line and plays no sound");
    }

    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    format->setProgress(new ReadProgress(format.get(), loadReport_), nullptr);
    const std::string package = watch_ ? options_.package : choosePackage(options_.package);
    const auto readStarted = std::chrono::steady_clock::now();
    if (watch_) {
        // A show being written may not pack, or not load, yet: the player
        // then starts with nothing but the error, and the show comes once
        // the error is fixed.
        std::string first;
        try {
            first = watch_->pack();
            watch_->showWarnings(checkPackage(first));
            std::istringstream bytes(first);
            readOrSayWhere(*format, bytes, first);
            goodPackage_ = first;
        } catch (const std::exception& failure) {
            watch_->showError(failure.what());
            format.reset();
            format = Ref<Core::QXCFormat>(new Core::QXCFormat);
            clearShow();
        }
    } else {
        Ref<Core::ResourceReaderQXC> reader(new Core::ResourceReaderQXC(format));
        if (options_.package.empty() && !std::filesystem::exists("demo.qxc") && !std::filesystem::exists("demo.qxz"))
            // Both names were looked for: the message says so, not only the last.
            throw std::runtime_error("Unable to open QXZ file (neither demo.qxc nor demo.qxz in " +
                                     std::filesystem::current_path().string() + ")");
        reader->open(package);
    }
    if (loadReport_)
        loadReport_->packageRead(
            package, std::chrono::duration<double>(std::chrono::steady_clock::now() - readStarted).count());

    Audio::chooseMusic(format->entries());
    if (Ref<Core::Resource> music = Audio::findMusic(format->entries()))
        musicBytes_ = music->dataBlock();
    takeShow(*format);
    if (loadReport_)
        loadReport_->charge("preparing the track");

    Audio::startMusic();
    if (track_) {
        chooseSpan();
        Audio::seekMusic(playStart_);
    }
    clock_.start();
    for (const auto& mode : modes_)
        mode->showStarted(show());
}

void Player::startEngine()
{
    registerAllClasses();
    // An effect that does less than the show asks, for a bound on its work,
    // says so once on the terminal.
    EFX::setLimitSink([](const EFX::Node& node, const std::string& what) {
        std::fprintf(stderr, "zorvo: %s\n", EFX::describeLimit("track.efx", node, what).c_str());
    });
    Core::seedRandom(seed_);
    Math::Perlin::instance().init(0);

    Img::ImageRegistry::instance();
    Rend::FontRegistry::instance();
    Rend::TextureRegistry::instance();
    Rend::TextureRegistry::setUnpackAlignment();
    Rend::ShaderRegistry::instance();
}

void Player::takeShow(const Core::QXCFormat& format)
{
    if (!Rend::FontRegistry::instance().fonts().empty())
        font_ = Rend::FontRegistry::instance().fonts().front();
    Ref<EFX::TrackResource> trackResource = refCast<EFX::TrackResource>(format.find("track.efx"));
    if (trackResource && trackResource->track) {
        trackResource_ = trackResource;
        track_ = trackResource->track;
        track_->createResourcesTree();
    }
}

const Rehearsal* Player::rehearsal() const
{
    return rehearsal_ ? rehearsal_->rehearsal() : nullptr;
}

void Player::pollShow()
{
    if (watch_)
        watch_->poll();
}

const std::string& Player::showError() const
{
    static const std::string none;
    return watch_ ? watch_->error() : none;
}

const std::vector<std::string>& Player::showWarnings() const
{
    static const std::vector<std::string> none;
    return watch_ ? watch_->warnings() : none;
}

double Player::lastReloadSeconds() const
{
    return watch_ ? watch_->lastReloadSeconds() : 0;
}

std::vector<std::string> Player::checkPackage(const std::string& package)
{
    // The check finds names in the registries that a read fills, so it
    // reads the package as data into empty ones, which are emptied again
    // for the show.
    clearShow();
    std::vector<std::string> warnings;
    {
        Ref<Core::QXCFormat> format(new Core::QXCFormat);
        format->setDataOnly(true);
        std::istringstream bytes(package);
        try {
            format->read(bytes);
        } catch (const std::exception&) {
            // The live read that follows says what is wrong, and where.
            format.reset();
            clearShow();
            return warnings;
        }
        const PackageCheck check(*format);
        for (const Reference& reference : check.missing())
            warnings.push_back(describeMissing(reference));
        for (const std::string& limit : check.limits())
            warnings.push_back(limit);
    }
    clearShow();
    return warnings;
}

void Player::clearShow()
{
    releaseShow();
    // The player leaves meshes and scenes to the end of the process, and
    // the renderer's programs and render targets to the window's end, but a
    // reload must not find the old ones by name before the new.
    SG::SceneRegistry::destroyInstance();
    SG::MeshRegistry::destroyInstance();
    releaseShowObjects();
    startEngine();
}

void Player::readOrSayWhere(Core::QXCFormat& format, std::istream& bytes, const std::string& package)
{
    try {
        format.read(bytes);
    } catch (const std::exception& failure) {
        // Entries are added once read whole: the next one is the culprit.
        throw std::runtime_error(watch_->watcher().placeOfResource(package, format.entries().size()) + ": " +
                                 failure.what());
    }
}

std::vector<std::string> Player::reloadShow(const std::string& package)
{
    // The show's time now, kept across the reload. The music goes on
    // playing meanwhile unless it changed.
    const float t = clock_.time();
    for (const auto& mode : modes_)
        mode->showReleased();
    std::string failure;
    std::vector<std::string> warnings;
    try {
        warnings = checkPackage(package);
        readPackage(package, t);
        goodPackage_ = package;
    } catch (const std::exception& error) {
        // The new show is gone: the last good one comes back from its
        // bytes, or nothing when there has been none yet.
        failure = error.what();
        if (goodPackage_.empty())
            clearShow();
        else
            readPackage(goodPackage_, t);
    }
    if (track_)
        chooseSpan();
    for (const auto& mode : modes_)
        mode->showReplaced(show());
    if (!failure.empty())
        throw std::runtime_error(failure);
    return warnings;
}

void Player::readPackage(const std::string& package, float musicTime)
{
    clearShow();
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    std::istringstream bytes(package);
    readOrSayWhere(*format, bytes, package);
    takeShow(*format);
    replaceMusic(*format, musicTime);
}

void Player::replaceMusic(const Core::QXCFormat& format, float musicTime)
{
    Ref<Core::Resource> music = Audio::findMusic(format.entries());
    // Unchanged music plays on through the reload without a seek, so
    // without a gap. A show that drops its music keeps the old one playing.
    if (!music || music->dataBlock() == musicBytes_)
        return;
    musicBytes_ = music->dataBlock();
    Audio::chooseMusic(format.entries());
    Audio::startMusic();
    Audio::seekMusic(musicTime);
}

void Player::chooseSpan()
{
    playStart_ = options_.start ? static_cast<float>(*options_.start) : track_->startTime;
    playEnd_ = options_.end ? std::min(static_cast<float>(*options_.end), track_->endTime) : track_->endTime;
    clock_.setStart(playStart_);
    // Asked for by the user, so said plainly rather than playing nothing.
    char text[160] = "";
    if (options_.start && playStart_ >= track_->endTime)
        std::snprintf(text, sizeof(text), "--start %g is not before the end of the show (%g s)", *options_.start,
                      track_->endTime);
    else if (options_.end && playEnd_ <= playStart_)
        std::snprintf(text, sizeof(text), "--end %g is not after the start (%g s)", *options_.end, playStart_);
    if (text[0] != '\0')
        throw std::runtime_error(text);
}

void Player::unload()
{
    // A mode that cannot finish (a capture that cannot be completed) is a
    // fatal error, reported once the show is gone.
    std::exception_ptr failure;
    for (const auto& mode : modes_) {
        try {
            mode->finish(show());
        } catch (...) {
            failure = std::current_exception();
        }
    }
    Audio::shutdownAudio();
    releaseShow();
    if (failure)
        std::rethrow_exception(failure);
}

void Player::releaseShow()
{
    // Effects, variables and their trees hold each other: the tree is
    // broken first, so that dropping it frees every object, texture,
    // program and display list of the show while the GL context exists.
    if (track_)
        track_->releaseTree();
    track_.reset();
    trackResource_.reset();
    font_.reset();
    Rend::ShaderRegistry::destroyInstance();
    Rend::TextureRegistry::destroyInstance();
    Rend::FontRegistry::destroyInstance();
    Img::ImageRegistry::destroyInstance();
    Math::Perlin::destroyInstance();
    CreatorRegistry::destroyInstance();
}

void Player::update(float)
{
    clock_.frameBegins();
    for (const auto& mode : modes_)
        mode->frameBegins();
    Audio::updateAudio();
    if (!track_) {
        // A show being written that does not load yet comes when fixed.
        if (!watch_)
            quit();
        return;
    }
    const float t = showTime();
    track_->updateTree(t);
    for (const auto& mode : modes_)
        mode->frameUpdated();
    if (playEnd_ <= t)
        endReached();
}

void Player::endReached()
{
    if (options_.loop)
        Audio::seekMusic(playStart_);
    else if (!watch_)
        quit();
}

float Player::showTime() const
{
    // A show being written stays open at its end, on its last frame, for
    // the next edit.
    const float t = clock_.time();
    return watch_ && !options_.loop && track_ ? std::min(t, playEnd_) : t;
}

double Player::frameTime()
{
    return clock_.frameSeconds(ApplicationAdapter::frameTime());
}

void Player::draw()
{
    setClearColor(0, 0, 0, 1);
    setClearAccum(0, 0, 0, 1);
    setClearDepth(1);
    setClearStencil(0);
    clearBuffers(Rend::kClearFrame);
    resetViewport();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    stateMask = Rend::kAllStates;
    resetStates();

    const float t = showTime();
    if (track_)
        track_->drawTree(this, t);
    blackenBars();
    OverlayStack overlays(windowHeight(), viewport());
    if (font_)
        drawGLError(*font_, glErrors(), &overlays);
    for (const auto& mode : modes_)
        mode->drawOverlay(font_.get(), t, overlays);
    // The next frame's clear writes depth only with depth writes on.
    glDepthMask(GL_TRUE);
    clock_.frameDrawn();
    for (const auto& mode : modes_)
        mode->frameDrawn(t);
}

void Player::blackenBars()
{
    int area[4];
    pictureArea(area);
    const int width = windowWidth(), height = windowHeight();
    if (area[2] == width && area[3] == height)
        return;
    const int right = area[0] + area[2], top = area[1] + area[3];
    // Bars left and right of a narrower picture, else below and above it.
    const int bars[2][4] = {{0, 0, area[0] > 0 ? area[0] : width, area[0] > 0 ? height : area[1]},
                            {area[0] > 0 ? right : 0, area[0] > 0 ? 0 : top, area[0] > 0 ? width - right : width,
                             area[0] > 0 ? height : height - top}};
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT | GL_ENABLE_BIT);
    glClearColor(0, 0, 0, 1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    for (const auto& bar : bars) {
        glScissor(bar[0], bar[1], bar[2], bar[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glPopAttrib();
}

void drawGLError(const Rend::Font& font, Rend::GLErrorLatch& errors, OverlayStack* overlays)
{
    const float top = overlays ? overlays->overlayTop() : 0;
    Rend::ScreenOverlay overlay;
    Rend::BlendScope blending;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    font.beginText();
    glColor4f(1, 1, 1, 0.25f);
    const char* text = glErrorText(errors.takeFirst());
    if (text[0] != '\0') {
        font.drawText(4, top + 2 * font.size(), text);
        // The baseline, and the descenders below it.
        if (overlays)
            overlays->takeToOverlay(top + 2.5f * font.size());
    }
    font.endText();
}

void Player::keyReleased(int key)
{
    if (key == kEscape)
        quit();
}

void Player::keyStroke(const Rend::KeyStroke& stroke)
{
    if (stroke.alt && stroke.code == '\r') {
        if (!clock_.offline())
            toggleFullscreen();
        return;
    }
    for (const auto& mode : modes_)
        if (mode->keyStroke(stroke, font_.get()))
            return;
}

void Player::resized(int width, int height)
{
    glViewport(0, 0, width, height);
}

const char* glErrorText(unsigned error)
{
    switch (error) {
    case GL_NO_ERROR: return "";
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM ";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE ";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION ";
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW ";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW ";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY ";
    default: return "(Unknown Error Detected) ";
    }
}
