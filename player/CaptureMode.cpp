#include "player/CaptureMode.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>

CaptureMode::CaptureMode(const PlayerOptions& options, Rend::Renderer& renderer, const FrameClock& clock)
    : output_(options.capture), fps_(options.fps), renderer_(renderer), clock_(clock)
{
    if (!options.preset.empty())
        encoding_.preset = options.preset;
    encoding_.crf = options.crf;
}

void CaptureMode::showStarted(const PlayedShow& show)
{
    const int width = renderer_.windowWidth(), height = renderer_.windowHeight();
    writer_ = std::make_unique<FrameWriter>(
        makeFrameSink(output_, width, height, fps_, show.music, show.start, encoding_), width, height);
    reader_ = std::make_unique<FrameReader>(width, height);
    began_ = renderer_.elapsedTime();
    const int total = show.track ? static_cast<int>(std::ceil((show.end - show.start) * fps_)) : 0;
    progress_ = std::make_unique<CaptureProgress>(stderr, isatty(fileno(stderr)) != 0, std::max(total, 0));
}

void CaptureMode::frameDrawn(float)
{
    // The frame read now reaches the writer a few frames later, once the GL
    // has finished it; the writer stores it on its own thread.
    // The video shows what the window shows, also when the frame ends with
    // a render target still drawing.
    reader_->read(
        [this](const uint8_t* pixels, size_t bytes) {
            FrameQueue::Frame& frame = writer_->take();
            std::copy(pixels, pixels + bytes, frame.begin());
            writer_->submit();
        },
        renderer_.drawingFramebuffer());
    progress_->frameDone(clock_.frames(), renderer_.elapsedTime() - began_);
}

void CaptureMode::finish(const PlayedShow&)
{
    std::unique_ptr<FrameWriter> writer = std::move(writer_);
    std::unique_ptr<FrameReader> reader = std::move(reader_);
    // The last frames are still in the reader's pixel buffers.
    reader->drain([&writer](const uint8_t* pixels, size_t bytes) {
        FrameQueue::Frame& frame = writer->take();
        std::copy(pixels, pixels + bytes, frame.begin());
        writer->submit();
    });
    progress_->finish();
    std::fprintf(stderr, "captured %d frames into %s\n", clock_.frames(), output_.c_str());
    writer->finish();
}
