#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// Frames on their way from the renderer to a writer thread. A fixed set of
// buffers goes round: the renderer takes a free one, fills it and queues it;
// the writer takes the oldest queued frame, stores it and gives the buffer
// back. So at most `buffers` frames are ever in flight, and once every
// buffer exists nothing more is allocated.
class FrameQueue {
public:
    using Frame = std::vector<uint8_t>;

    FrameQueue(size_t buffers, size_t frameBytes);
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    // Renderer side: waits for a free buffer; null once the queue is closed.
    Frame* acquire();
    void push(Frame* frame);
    // Writer side: waits for a queued frame; null once the queue is closed
    // and every queued frame has been taken.
    Frame* pop();
    void release(Frame* frame);
    // No frames follow: wakes everyone waiting.
    void close();

    size_t capacity() const { return buffers_.size(); }
    // The most frames that were ever queued at once.
    size_t mostQueued() const;

private:
    std::vector<Frame> buffers_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Frame*> free_;
    // Queued frames, oldest at queueHead_: a ring as large as the buffer
    // set, so queueing never allocates.
    std::vector<Frame*> queued_;
    size_t queueHead_ = 0;
    size_t queueSize_ = 0;
    size_t mostQueued_ = 0;
    bool closed_ = false;
};
