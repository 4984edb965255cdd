#include "player/FrameWriter.h"
#include <stdexcept>

FrameWriter::FrameWriter(std::unique_ptr<FrameSink> sink, int width, int height, size_t framesInFlight)
    : sink_(std::move(sink)), width_(width), height_(height),
      queue_(framesInFlight, static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
{
    thread_ = std::thread([this] { writeFrames(); });
}

FrameWriter::~FrameWriter()
{
    stop();
}

void FrameWriter::stop()
{
    queue_.close();
    if (thread_.joinable())
        thread_.join();
}

FrameQueue::Frame& FrameWriter::take()
{
    throwIfFailed();
    taken_ = queue_.acquire();
    throwIfFailed();
    if (!taken_)
        throw std::logic_error("frame taken after the capture was finished");
    return *taken_;
}

void FrameWriter::submit()
{
    if (taken_)
        queue_.push(taken_);
    taken_ = nullptr;
}

void FrameWriter::finish()
{
    stop();
    throwIfFailed();
    sink_->finish();
}

void FrameWriter::throwIfFailed()
{
    if (failed_.load(std::memory_order_acquire))
        std::rethrow_exception(failure_);
}

void FrameWriter::writeFrames()
{
    while (FrameQueue::Frame* frame = queue_.pop()) {
        if (!failed_.load(std::memory_order_relaxed)) {
            // The window's alpha is a mask effects draw with, not part of
            // the picture: a frame is stored opaque, as it is seen.
            for (size_t alpha = 3; alpha < frame->size(); alpha += 4)
                (*frame)[alpha] = 255;
            try {
                sink_->write(*frame, width_, height_);
            } catch (...) {
                failure_ = std::current_exception();
                failed_.store(true, std::memory_order_release);
            }
        }
        // After a failure frames are only given back, so the renderer never
        // waits on a writer that has stopped writing.
        queue_.release(frame);
    }
}
