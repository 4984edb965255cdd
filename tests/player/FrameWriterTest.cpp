/*
 * Tests FrameQueue, a fixed pool of reusable frame buffers handed from a producer thread to a
 * consumer, and FrameWriter, which feeds a FrameSink through such a queue. The producer calls
 * acquire, fills the buffer and calls push. The consumer calls pop, reads the frame and calls
 * release; after close, pop hands over what is left and then null. FrameWriter is driven by take,
 * submit and finish, and an error thrown by the sink comes back to the caller from those calls.
 * SlowSink sleeps 2 ms per frame so that the producer outruns it.
 */
#include "player/FrameQueue.h"
#include "player/FrameWriter.h"
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

// Keeps what it is given, slowly, as an encoder that cannot keep up.
class SlowSink : public FrameSink {
public:
    // kept refers to the caller's vector, which must outlive the sink once the sink is moved into
    // a writer. The default failAt of -1 never equals a size, so the sink never throws.
    explicit SlowSink(std::vector<std::vector<uint8_t>>& kept, int failAt = -1) : kept_(kept), failAt_(failAt) {}
    void write(const std::vector<uint8_t>& rgba, int, int) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // With failAt 3 the sink keeps frames 0, 1 and 2, and every later write throws before
        // storing anything.
        if (static_cast<int>(kept_.size()) == failAt_)
            throw std::runtime_error("ffmpeg stopped taking frames");
        kept_.push_back(rgba);
    }
    void finish() override { finished = true; }
    bool finished = false;

private:
    std::vector<std::vector<uint8_t>>& kept_;
    int failAt_;
};

} // namespace

// A fast producer never gets more than the bound ahead of a slow consumer,
// and every frame arrives, in order, in one of the few buffers.
TEST(FrameQueue, SlowConsumerHoldsTheBound)
{
    // As the checks below show, this queue holds three buffers of 16 bytes each.
    FrameQueue queue(3, 16);
    std::vector<uint8_t> seen;
    std::vector<const void*> buffersSeen;
    std::thread consumer([&] {
        while (FrameQueue::Frame* frame = queue.pop()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Byte 0 carries the frame's index, so the order of arrival can be checked.
            seen.push_back((*frame)[0]);
            buffersSeen.push_back(frame->data());
            queue.release(frame);
        }
    });
    for (int i = 0; i < 60; ++i) {
        FrameQueue::Frame* frame = queue.acquire();
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->size(), 16u);
        (*frame)[0] = static_cast<uint8_t>(i);
        queue.push(frame);
    }
    queue.close();
    consumer.join();

    // mostQueued is the largest number of frames waiting at once. It must stay within capacity,
    // and it should reach at least 2 because the consumer sleeps on every frame.
    EXPECT_LE(queue.mostQueued(), queue.capacity());
    EXPECT_GE(queue.mostQueued(), 2u) << "the consumer was meant to be the slow side";
    ASSERT_EQ(seen.size(), 60u);
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(seen[i], i);
    std::sort(buffersSeen.begin(), buffersSeen.end());
    // After sorting, unique counts the distinct buffer addresses. Three means every pooled buffer
    // was used and no others appeared.
    EXPECT_EQ(std::unique(buffersSeen.begin(), buffersSeen.end()) - buffersSeen.begin(), 3) << "buffers reused";
    EXPECT_EQ(queue.acquire(), nullptr) << "closed";
}

TEST(FrameWriter, StoresEveryFrameOpaqueAndInOrder)
{
    std::vector<std::vector<uint8_t>> kept;
    auto sink = std::make_unique<SlowSink>(kept);
    SlowSink* slow = sink.get();
    FrameWriter writer(std::move(sink), 2, 1, 2);
    for (uint8_t i = 0; i < 10; ++i) {
        FrameQueue::Frame& frame = writer.take();
        // Each frame is 8 bytes, two RGBA pixels, with the alpha bytes at positions 3 and 7
        // deliberately not 255.
        frame = {i, 1, 2, 3, i, 5, 6, 7};
        writer.submit();
    }
    writer.finish();
    EXPECT_TRUE(slow->finished);
    ASSERT_EQ(kept.size(), 10u);
    for (uint8_t i = 0; i < 10; ++i)
        EXPECT_EQ(kept[i], (std::vector<uint8_t>{i, 1, 2, 255, i, 5, 6, 255})) << int(i);
}

// The sink's error reaches the renderer at a following frame, without a
// hang, and finish() reports it instead of ending the output.
TEST(FrameWriter, SinkErrorStopsTheCapture)
{
    std::vector<std::vector<uint8_t>> kept;
    auto sink = std::make_unique<SlowSink>(kept, 3);
    SlowSink* slow = sink.get();
    FrameWriter writer(std::move(sink), 1, 1, 2);
    int submitted = 0;
    try {
        // Keeps taking and submitting until the sink's error comes back through take() or
        // submit().
        for (; submitted < 100; ++submitted) {
            writer.take();
            writer.submit();
        }
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "ffmpeg stopped taking frames");
    }
    // The error must surface within a few frames of the failing write rather than after all 100.
    EXPECT_LE(submitted, 3 + 2 + 1);
    EXPECT_THROW(writer.finish(), std::runtime_error);
    // After a failure, the sink's own finish() is never called.
    EXPECT_FALSE(slow->finished);
    EXPECT_EQ(kept.size(), 3u);
}
