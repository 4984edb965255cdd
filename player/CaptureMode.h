#pragma once
#include "player/CaptureProgress.h"
#include "player/FrameClock.h"
#include "player/FrameReader.h"
#include "player/FrameWriter.h"
#include "player/PlayerMode.h"
#include "player/PlayerOptions.h"
#include "rend/Renderer.h"
#include <memory>
#include <string>

// --capture: every frame drawn on the off-line clock goes into a video or
// numbered PNG files. Frames go from the GL through the reader's pixel
// buffers to the writer's thread, so rendering, reading back and encoding
// overlap; dropped unfinished (a fatal error), the output is abandoned.
class CaptureMode : public PlayerMode {
public:
    CaptureMode(const PlayerOptions& options, Rend::Renderer& renderer, const FrameClock& clock);

    // Starts the output: the encoder (with the music from the span's start)
    // or the PNG directory, the reader and the progress line.
    void showStarted(const PlayedShow& show) override;
    // Reads the frame back and counts it on the progress line.
    void frameDrawn(float time) override;
    // Hands on the frames still in the reader, ends the output and says so;
    // throws when the output could not be completed.
    void finish(const PlayedShow& show) override;

private:
    std::string output_;
    int fps_;
    VideoEncoding encoding_;
    Rend::Renderer& renderer_;
    const FrameClock& clock_;
    // The reader needs the GL context: it goes after the writer, and both
    // before the window.
    std::unique_ptr<FrameReader> reader_;
    std::unique_ptr<FrameWriter> writer_;
    std::unique_ptr<CaptureProgress> progress_;
    double began_ = 0;
};
