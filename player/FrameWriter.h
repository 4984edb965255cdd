#pragma once
#include "player/FrameQueue.h"
#include "player/FrameSink.h"
#include <atomic>
#include <exception>
#include <memory>
#include <thread>

// Hands captured frames to a FrameSink on a thread of its own, so encoding
// or compressing one frame overlaps rendering the next. Frames wait in a
// FrameQueue of a few reused buffers: when the sink is slower than the
// renderer, the renderer waits instead of piling frames up.
class FrameWriter {
public:
    // Frames are `width` x `height` bottom-up RGBA rows, as the GL reads them.
    FrameWriter(std::unique_ptr<FrameSink> sink, int width, int height, size_t framesInFlight = 3);
    // Stops the thread; an unfinished output is dropped.
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // A free buffer of width x height x 4 bytes for the next frame; waits
    // while every buffer is in flight. Throws the sink's error once it has
    // failed, so a capture stops at the next frame.
    FrameQueue::Frame& take();
    // Queues the buffer given by the last take().
    void submit();
    // Waits until every queued frame is stored, then ends the output.
    // Throws the first error of the sink.
    void finish();

private:
    void writeFrames();
    void stop();
    void throwIfFailed();

    std::unique_ptr<FrameSink> sink_;
    int width_;
    int height_;
    FrameQueue queue_;
    FrameQueue::Frame* taken_ = nullptr;
    // Written once by the writer thread, before it raises failed_; read by
    // the renderer only after it has seen failed_ raised.
    std::exception_ptr failure_;
    std::atomic<bool> failed_{false};
    std::thread thread_;
};
