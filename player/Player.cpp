#include "player/Player.h"
#include "player/ShowWatcher.h"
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
#include <GL/glew.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {
constexpr int kEscape = 27;
// How often --watch looks at the show's files: often enough that a save
// shows within a fraction of a second, seldom enough to cost nothing.
constexpr double kPollSeconds = 0.2;

// Wall-clock seconds, for measuring parts of a frame.
double secondsNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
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

Player::Player(const PlayerOptions& options) : options_(options)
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
    if (options.verbose)
        loadReport_ = std::make_unique<LoadReport>();
    if (offline()) {
        // A capture or benchmark renders at its own pace into an unseen window.
        displaySettings.fullscreen = false;
        displaySettings.hidden = true;
    }
}

Player::~Player()
{
    // A fatal error can leave the show loaded. It goes now, while the GL
    // context exists, and a capture is dropped unfinished.
    capture_.reset();
    frameReader_.reset();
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
    if (!offline())
        Audio::initAudio();
    setClearColor(0, 0, 0, 1);
    if (loadReport_) {
        loadReport_->charge("starting up (window, classes, audio)");
        loadReport_->audio(!offline() ? Audio::outputDescription()
                                      : "none: a capture or benchmark renders off-line and plays no sound");
    }

    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    format->setProgress(new ReadProgress(format.get(), loadReport_.get()), nullptr);
    const std::string package = options_.watch ? options_.package : choosePackage(options_.package);
    const auto readStarted = std::chrono::steady_clock::now();
    if (options_.watch) {
        // The first packing has no good show to fall back on: its error ends
        // the player like a broken package would.
        watcher_ = std::make_unique<ShowWatcher>(options_.package);
        goodPackage_ = watcher_->pack();
        std::istringstream bytes(goodPackage_);
        format->read(bytes);
    } else {
        Ref<Core::ResourceReaderQXC> reader(new Core::ResourceReaderQXC(format));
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
    if (track_ && options_.rehearse)
        rehearsal_ = std::make_unique<Rehearsal>(*track_, playStart_, playEnd_);
    if (!options_.capture.empty())
        startCapture(Audio::findMusic(format->entries()));
    if (options_.benchmark) {
        Audio::setMusicClock(playStart_);
        benchmark_ = std::make_unique<FrameStats>(options_.fps);
        if (track_)
            benchmark_->reserve(static_cast<size_t>(std::ceil((playEnd_ - playStart_) * options_.fps)) + 1);
        benchmarkBegan_ = secondsNow();
    }
    if (loadReport_)
        loadReport_->charge(options_.capture.empty() ? "starting the music" : "starting the capture (decoding the music)");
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

void Player::pollShow()
{
    if (!watcher_)
        return;
    const auto started = std::chrono::steady_clock::now();
    std::optional<std::string> package = watcher_->poll();
    const double packSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!package) {
        if (!watcher_->error().empty())
            showError(watcher_->error());
        return;
    }
    try {
        reloadShow(*package);
    } catch (const std::exception& failure) {
        showError(failure.what());
        return;
    }
    lastReloadSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    showError("");
    std::fprintf(stderr, "zorvo: reloaded %s in %.0f ms (packing %.0f ms)\n", watcher_->showPath().c_str(),
                 lastReloadSeconds_ * 1000, packSeconds * 1000);
}

void Player::showError(const std::string& text)
{
    // Said once on the terminal, and kept on screen until fixed.
    if (!text.empty() && text != errorOverlay_.text())
        std::fprintf(stderr, "zorvo: %s\n", text.c_str());
    errorOverlay_.setText(text);
}

void Player::reloadShow(const std::string& package)
{
    // The show's time now, kept across the reload. The music goes on
    // playing meanwhile unless it changed.
    const float t = Audio::musicPosition();
    rehearsal_.reset(); // it holds the old track
    std::string failure;
    try {
        readPackage(package, t);
        goodPackage_ = package;
    } catch (const std::exception& error) {
        // The new show is gone: the last good one comes back from its bytes.
        failure = error.what();
        readPackage(goodPackage_, t);
    }
    if (track_)
        chooseSpan();
    if (track_ && options_.rehearse)
        rehearsal_ = std::make_unique<Rehearsal>(*track_, playStart_, playEnd_);
    if (!failure.empty())
        throw std::runtime_error(failure);
}

void Player::readPackage(const std::string& package, float musicTime)
{
    releaseShow();
    // The player leaves meshes and scenes to the end of the process, and
    // the renderer's programs and render targets to the window's end, but a
    // reload must not find the old ones by name before the new.
    SG::SceneRegistry::destroyInstance();
    SG::MeshRegistry::destroyInstance();
    releaseShowObjects();
    startEngine();
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    std::istringstream bytes(package);
    try {
        format->read(bytes);
    } catch (const std::exception& failure) {
        // Entries are added once read whole: the next one is the culprit.
        throw std::runtime_error(watcher_->placeOfResource(package, format->entries().size()) + ": " +
                                 failure.what());
    }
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

void Player::startCapture(const Ref<Core::Resource>& music)
{
    std::vector<uint8_t> musicBytes = music ? music->dataBlock() : std::vector<uint8_t>();
    VideoEncoding encoding;
    if (!options_.preset.empty())
        encoding.preset = options_.preset;
    encoding.crf = options_.crf;
    const int width = windowWidth(), height = windowHeight();
    capture_ = std::make_unique<FrameWriter>(
        makeFrameSink(options_.capture, width, height, options_.fps, musicBytes, playStart_, encoding), width, height);
    frameReader_ = std::make_unique<FrameReader>(width, height);
    Audio::setMusicClock(playStart_);
    capturedFrames_ = 0;
    captureBegan_ = elapsedTime();
    const int total = track_ ? static_cast<int>(std::ceil((playEnd_ - playStart_) * options_.fps)) : 0;
    progress_ = std::make_unique<CaptureProgress>(stderr, isatty(fileno(stderr)) != 0, std::max(total, 0));
}

void Player::captureFrame()
{
    // The frame read now reaches the writer a few frames later, once the GL
    // has finished it; the writer stores it on its own thread.
    // The video shows what the window shows, also when the frame ends with
    // a render target still drawing.
    frameReader_->read(
        [this](const uint8_t* pixels, size_t bytes) {
            FrameQueue::Frame& frame = capture_->take();
            std::copy(pixels, pixels + bytes, frame.begin());
            capture_->submit();
        },
        drawingFramebuffer());
    ++capturedFrames_;
    progress_->frameDone(capturedFrames_, elapsedTime() - captureBegan_);
}

void Player::unload()
{
    // A capture that cannot be completed is a fatal error, reported once the
    // show is gone.
    std::exception_ptr captureFailure;
    if (capture_) {
        try {
            finishCapture();
        } catch (...) {
            captureFailure = std::current_exception();
        }
    }
    if (benchmark_) {
        try {
            finishBenchmark();
        } catch (...) {
            captureFailure = std::current_exception();
        }
    }
    Audio::shutdownAudio();
    releaseShow();
    if (captureFailure)
        std::rethrow_exception(captureFailure);
}

void Player::finishCapture()
{
    std::unique_ptr<FrameWriter> writer = std::move(capture_);
    std::unique_ptr<FrameReader> reader = std::move(frameReader_);
    // The last frames are still in the reader's pixel buffers.
    reader->drain([&writer](const uint8_t* pixels, size_t bytes) {
        FrameQueue::Frame& frame = writer->take();
        std::copy(pixels, pixels + bytes, frame.begin());
        writer->submit();
    });
    progress_->finish();
    std::fprintf(stderr, "captured %d frames into %s\n", capturedFrames_, options_.capture.c_str());
    writer->finish();
}

namespace {

// The names and classes of the effects drawn at `time`, in drawing order.
std::string describeActiveEffects(const Core::Node& node, float time)
{
    std::string text;
    for (const Ref<Core::Node>& child : node.children()) {
        const auto* effect = dynamic_cast<const EFX::Node*>(child.get());
        if (!effect || !effect->isActiveAt(time))
            continue;
        if (!text.empty())
            text += ", ";
        text += (effect->name().empty() ? "(unnamed)" : effect->name()) + " (" +
                CreatorRegistry::instance().nameOf(*effect) + ")";
        const std::string inner = describeActiveEffects(*effect, time);
        if (!inner.empty())
            text += ", " + inner;
    }
    return text;
}

} // namespace

void Player::finishBenchmark()
{
    std::unique_ptr<FrameStats> stats = std::move(benchmark_);
    const double wall = secondsNow() - benchmarkBegan_;
    std::vector<std::string> active;
    for (const FrameSample& sample : stats->slowest(FrameStats::kSlowestShown))
        active.push_back(track_ ? describeActiveEffects(*track_, sample.showTime) : std::string());
    std::fputs(stats->report(active, wall).c_str(), stdout);
    std::fflush(stdout);
    if (options_.benchmarkJson.empty())
        return;
    std::ofstream json(options_.benchmarkJson, std::ios::binary);
    json << stats->json(active, wall);
    if (!json.flush())
        throw std::runtime_error("unable to write " + options_.benchmarkJson);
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
    const double updateBegan = benchmark_ ? secondsNow() : 0;
    if (capture_)
        Audio::setMusicClock(playStart_ + static_cast<double>(capturedFrames_) / options_.fps);
    if (benchmark_)
        Audio::setMusicClock(playStart_ + static_cast<double>(benchmark_->frames()) / options_.fps);
    if (watcher_ && elapsedTime() - lastPoll_ >= kPollSeconds) {
        lastPoll_ = elapsedTime();
        pollShow();
    }
    Audio::updateAudio();
    if (!track_) {
        quit();
        return;
    }
    const float t = Audio::musicPosition();
    track_->updateTree(t);
    if (benchmark_)
        frameUpdateSeconds_ = secondsNow() - updateBegan;
    if (playEnd_ <= t)
        endReached();
}

void Player::endReached()
{
    if (options_.loop)
        Audio::seekMusic(playStart_);
    else
        quit();
}

double Player::frameTime()
{
    if (capture_ || benchmark_)
        return 1.0 / options_.fps;
    return ApplicationAdapter::frameTime();
}

void Player::draw()
{
    const double drawBegan = benchmark_ ? secondsNow() : 0;
    setClearColor(0, 0, 0, 1);
    setClearAccum(0, 0, 0, 1);
    setClearDepth(1);
    setClearStencil(0);
    clearBuffers(7);
    resetViewport();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    stateMask = 0x3fff;
    resetStates();

    const float t = Audio::musicPosition();
    if (track_)
        track_->drawTree(this, t);
    blackenBars();
    if (font_)
        drawGLError(*font_, glErrors());
    errorOverlay_.draw(windowWidth(), windowHeight());
    if (rehearsal_) {
        rehearsal_->frameDone(frameTime());
        if (font_)
            rehearsal_->draw(*font_, t);
    }
    // The next frame's clear writes depth only with depth writes on.
    glDepthMask(GL_TRUE);
    if (capture_)
        captureFrame();
    if (benchmark_)
        measureFrame(t, drawBegan);
    if (loadReport_) {
        loadReport_->printAtFirstFrame(stderr);
        loadReport_.reset();
    }
}

void Player::measureFrame(float showTime, double drawBegan)
{
    FrameSample sample;
    sample.showTime = showTime;
    sample.update = frameUpdateSeconds_;
    const double drawn = secondsNow();
    sample.draw = drawn - drawBegan;
    // The GL may still be drawing what it was given: the frame is done only
    // when it has finished.
    glFinish();
    sample.finish = secondsNow() - drawn;
    benchmark_->add(sample);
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

void drawGLError(const Rend::Font& font, Rend::GLErrorLatch& errors)
{
    Rend::ScreenOverlay overlay;
    Rend::BlendScope blending;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    font.beginText();
    glColor4f(1, 1, 1, 0.25f);
    const char* text = glErrorText(errors.takeFirst());
    if (text[0] != '\0')
        font.drawText(4, 2 * font.size(), text);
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
        if (!offline())
            toggleFullscreen();
        return;
    }
    if (rehearsal_)
        rehearsal_->keyStroke(stroke, font_.get());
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
