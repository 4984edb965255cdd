/*
 * One mutex guards the free list, the ring and the closed flag. Every change notifies all waiters
 * on the single condition variable, and each waiter rechecks its own condition, so both sides can
 * wait on it.
 */
#include "player/FrameQueue.h"
#include <algorithm>

// At least one buffer is made, so the ring has a size and the modulo in push and pop never divides
// by zero.
FrameQueue::FrameQueue(size_t buffers, size_t frameBytes) : buffers_(std::max<size_t>(buffers, 1), Frame(frameBytes))
{
    for (Frame& buffer : buffers_)
        free_.push_back(&buffer);
    queued_.resize(buffers_.size());
}

FrameQueue::Frame* FrameQueue::acquire()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return closed_ || !free_.empty(); });
    // Once closed, acquire returns null even when buffers are free, so the renderer stops at once.
    if (closed_)
        return nullptr;
    Frame* frame = free_.back();
    free_.pop_back();
    return frame;
}

void FrameQueue::push(Frame* frame)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_[(queueHead_ + queueSize_++) % queued_.size()] = frame;
        mostQueued_ = std::max(mostQueued_, queueSize_);
    }
    changed_.notify_all();
}

FrameQueue::Frame* FrameQueue::pop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return closed_ || queueSize_ > 0; });
    // Closed with frames still queued, pop goes on returning them; it returns null only when the
    // ring is empty as well.
    if (queueSize_ == 0)
        return nullptr;
    Frame* frame = queued_[queueHead_];
    queueHead_ = (queueHead_ + 1) % queued_.size();
    --queueSize_;
    return frame;
}

void FrameQueue::release(Frame* frame)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(frame);
    }
    changed_.notify_all();
}

void FrameQueue::close()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

size_t FrameQueue::mostQueued() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return mostQueued_;
}
