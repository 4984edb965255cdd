#include "player/Player.h"
#include "efx/AllClasses.h"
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
#include <GL/glew.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace {
constexpr int kEscape = 27;
}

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
    if (!options.capture.empty()) {
        // A capture renders at its own pace into an unseen window.
        displaySettings.fullscreen = false;
        displaySettings.hidden = true;
    }
}

Player::~Player()
{
    // A fatal error can leave the show loaded. It goes now, while the GL
    // context exists, and a capture is dropped unfinished.
    capture_.reset();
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
    registerAllClasses();

    // Without --seed, the wall clock: processor time at start-up is nearly the
    // same on every run and would give every run the same layout.
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    Core::seedRandom(options_.seeded ? options_.seed : static_cast<uint32_t>(now));
    Math::Perlin::instance().init(0);

    Img::ImageRegistry::instance();
    Rend::FontRegistry::instance();
    Rend::TextureRegistry::instance();
    Rend::TextureRegistry::setUnpackAlignment();
    Rend::ShaderRegistry::instance();

    // A capture renders off-line and never plays a sound: it opens no device.
    if (options_.capture.empty())
        Audio::initAudio();
    setClearColor(0, 0, 0, 1);
    if (loadReport_) {
        loadReport_->charge("starting up (window, classes, audio)");
        loadReport_->audio(options_.capture.empty() ? Audio::outputDescription()
                                                    : "none: a capture renders off-line and plays no sound");
    }

    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    format->setProgress(new ReadProgress(format.get(), loadReport_.get()), nullptr);
    Ref<Core::ResourceReaderQXC> reader(new Core::ResourceReaderQXC(format));
    const std::string package = choosePackage(options_.package);
    const auto readStarted = std::chrono::steady_clock::now();
    reader->open(package);
    if (loadReport_)
        loadReport_->packageRead(
            package, std::chrono::duration<double>(std::chrono::steady_clock::now() - readStarted).count());

    if (!Rend::FontRegistry::instance().fonts().empty())
        font_ = Rend::FontRegistry::instance().fonts().front();

    Audio::chooseMusic(format->entries());

    Ref<EFX::TrackResource> trackResource = refCast<EFX::TrackResource>(reader->get("track.efx"));
    if (trackResource && trackResource->track) {
        trackResource_ = trackResource;
        track_ = trackResource->track;
        track_->createResourcesTree();
    }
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
    if (loadReport_)
        loadReport_->charge(options_.capture.empty() ? "starting the music" : "starting the capture (decoding the music)");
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
    capture_ = makeFrameSink(options_.capture, windowWidth(), windowHeight(), options_.fps, musicBytes, playStart_);
    Audio::setMusicClock(playStart_);
    capturedFrames_ = 0;
    captureBegan_ = elapsedTime();
    const int total = track_ ? static_cast<int>(std::ceil((playEnd_ - playStart_) * options_.fps)) : 0;
    progress_ = std::make_unique<CaptureProgress>(stderr, isatty(fileno(stderr)) != 0, std::max(total, 0));
}

void Player::captureFrame()
{
    const int width = windowWidth(), height = windowHeight();
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The window's alpha is a mask effects draw with, not part of the
    // picture: a frame is captured opaque, as it is seen.
    for (size_t alpha = 3; alpha < pixels.size(); alpha += 4)
        pixels[alpha] = 255;
    capture_->write(pixels, width, height);
    ++capturedFrames_;
    progress_->frameDone(capturedFrames_, elapsedTime() - captureBegan_);
}

void Player::unload()
{
    // A capture that cannot be completed is a fatal error, reported once the
    // show is gone.
    std::exception_ptr captureFailure;
    if (capture_) {
        progress_->finish();
        std::fprintf(stderr, "captured %d frames into %s\n", capturedFrames_, options_.capture.c_str());
        std::unique_ptr<FrameSink> sink = std::move(capture_);
        try {
            sink->finish();
        } catch (...) {
            captureFailure = std::current_exception();
        }
    }
    Audio::shutdownAudio();
    releaseShow();
    if (captureFailure)
        std::rethrow_exception(captureFailure);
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
    if (capture_) {
        Audio::setMusicClock(playStart_ + static_cast<double>(capturedFrames_) / options_.fps);
    }
    Audio::updateAudio();
    if (!track_) {
        quit();
        return;
    }
    const float t = Audio::musicPosition();
    track_->updateTree(t);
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
    if (capture_)
        return 1.0 / options_.fps;
    return ApplicationAdapter::frameTime();
}

void Player::draw()
{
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
        drawGLError(*font_);
    if (rehearsal_) {
        rehearsal_->frameDone(frameTime());
        if (font_)
            rehearsal_->draw(*font_, t);
    }
    // The next frame's clear writes depth only with depth writes on.
    glDepthMask(GL_TRUE);
    if (capture_)
        captureFrame();
    if (loadReport_) {
        loadReport_->printAtFirstFrame(stderr);
        loadReport_.reset();
    }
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

void drawGLError(const Rend::Font& font)
{
    Rend::ScreenOverlay overlay;
    Rend::BlendScope blending;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    font.beginText();
    glColor4f(1, 1, 1, 0.25f);
    const char* text = glErrorText(glGetError());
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
        if (options_.capture.empty())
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
