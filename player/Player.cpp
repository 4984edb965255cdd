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

namespace {
constexpr int kEscape = 27;
}

void ReadProgress::report(float fraction)
{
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
    if (Rend::currentRenderer)
        Rend::currentRenderer->swapBuffers();
}

Player::Player(const PlayerOptions& options) : options_(options)
{
    displaySettings.title = "Player";
    displaySettings.width = options.width;
    displaySettings.height = options.height;
    displaySettings.colorBits = 32;
    displaySettings.fullscreen = options.fullscreen;
    displaySettings.waitForMessages = false;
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

    Audio::initAudio();
    setClearColor(0, 0, 0, 1);

    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    format->setProgress(new ReadProgress, nullptr);
    Ref<Core::ResourceReaderQXC> reader(new Core::ResourceReaderQXC(format));
    reader->open(choosePackage(options_.package));

    if (!Rend::FontRegistry::instance().fonts().empty())
        font_ = Rend::FontRegistry::instance().fonts().front();

    Audio::chooseMusic(format->entries());

    Ref<EFX::TrackResource> trackResource = refCast<EFX::TrackResource>(reader->get("track.efx"));
    if (trackResource && trackResource->track) {
        trackResource_ = trackResource;
        track_ = trackResource->track;
        track_->createResourcesTree();
    }

    Audio::startMusic();
    if (track_)
        Audio::seekMusic(track_->startTime);
    if (!options_.capture.empty())
        startCapture(Audio::findMusic(format->entries()));
}

void Player::startCapture(const Ref<Core::Resource>& music)
{
    captureStart_ = track_ ? track_->startTime : 0.0;
    std::vector<uint8_t> musicBytes = music ? music->dataBlock() : std::vector<uint8_t>();
    capture_ = makeFrameSink(options_.capture, windowWidth(), windowHeight(), options_.fps, musicBytes, captureStart_);
    Audio::setMusicClock(captureStart_);
    capturedFrames_ = 0;
    captureBegan_ = elapsedTime();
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

    // One progress line, rewritten in place: frames, speed, time left.
    const double spent = std::max(1e-6, elapsedTime() - captureBegan_);
    const double total = track_ ? std::ceil((track_->endTime - captureStart_) * options_.fps) : 0;
    const double speed = capturedFrames_ / spent;
    const double left = std::max(0.0, (total - capturedFrames_) / speed);
    std::fprintf(stderr, "\rcapturing: frame %d of %.0f, %.1f frames/s, %d:%02d left   ", capturedFrames_, total,
                 speed, static_cast<int>(left) / 60, static_cast<int>(left) % 60);
}

void Player::unload()
{
    // A capture that cannot be completed is a fatal error, reported once the
    // show is gone.
    std::exception_ptr captureFailure;
    if (capture_) {
        std::fprintf(stderr, "\ncaptured %d frames into %s\n", capturedFrames_, options_.capture.c_str());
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
        Audio::setMusicClock(captureStart_ + static_cast<double>(capturedFrames_) / options_.fps);
    }
    Audio::updateAudio();
    if (!track_) {
        quit();
        return;
    }
    const float t = Audio::musicPosition();
    track_->updateTree(t);
    if (track_->endTime <= t)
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

    if (track_)
        track_->drawTree(this, Audio::musicPosition());
    if (font_)
        drawGLError(*font_);
    // The next frame's clear writes depth only with depth writes on.
    glDepthMask(GL_TRUE);
    if (capture_)
        captureFrame();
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
