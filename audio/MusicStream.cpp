#include "audio/MusicStream.h"
#include "audio/SpectrumAnalyzer.h"
#include <algorithm>
#include <cmath>

namespace Audio {

namespace {

// The samples held for the spectrum: far more than its window plus the
// device's latency.
constexpr double kRecentSeconds = 0.75;

} // namespace

MusicStream::MusicStream(std::unique_ptr<MusicDecoder> decoder)
    : decoder_(std::move(decoder)), sourceRate_(decoder_->sourceRate()),
      recent_(static_cast<size_t>(std::ceil(sourceRate_ * kRecentSeconds)) + kFftSize, 0.0f)
{
}

void MusicStream::start()
{
    std::lock_guard<std::mutex> lock(lock_);
    if (playing_) {
        seekRequested_ = true;
        requestedFrame_ = 0;
        clock_.seekFrame = 0;
        ++seeksAsked_;
    }
    playing_ = true;
}

void MusicStream::stop()
{
    std::lock_guard<std::mutex> lock(lock_);
    playing_ = false;
}

void MusicStream::seek(int64_t frame)
{
    std::lock_guard<std::mutex> lock(lock_);
    seekRequested_ = true;
    requestedFrame_ = std::max<int64_t>(frame, 0);
    clock_.seekFrame = requestedFrame_;
    ++seeksAsked_;
}

MusicStream::Clock MusicStream::clock() const
{
    std::lock_guard<std::mutex> lock(lock_);
    Clock copy = clock_;
    copy.seekPending = clock_.seekCount != seeksAsked_;
    return copy;
}

void MusicStream::windowAt(double seconds, float* mono) const
{
    const int64_t first = firstWindowFrame(seconds, sourceRate_);
    const int64_t ring = static_cast<int64_t>(recent_.size());
    std::lock_guard<std::mutex> lock(lock_);
    for (int i = 0; i < kFftSize; ++i) {
        int64_t frame = first + i;
        bool held = frame >= recentStart_ && frame < recentEnd_;
        mono[i] = held ? recent_[static_cast<size_t>(frame % ring)] : 0.0f;
    }
}

void MusicStream::render(float* stereo, int frames, WallClock::time_point now)
{
    bool playing, seekNow;
    int64_t seekTo;
    uint32_t seekCount;
    {
        std::lock_guard<std::mutex> lock(lock_);
        playing = playing_;
        seekNow = seekRequested_;
        seekTo = requestedFrame_;
        seekCount = seeksAsked_;
        seekRequested_ = false;
    }
    if (seekNow) {
        decoder_->seek(seekTo);
        nextFrame_ = seekTo;
        ended_ = false;
        // The buffer still sounding is from before the seek: the clock waits
        // at the new frame until this one is heard.
        previousStart_ = seekTo;
        previousFrames_ = 0;
    }
    size_t got = 0;
    bool decoded = false;
    if (playing && !ended_) {
        got = decoder_->read(stereo, static_cast<size_t>(frames));
        ended_ = got < static_cast<size_t>(frames);
        decoded = true;
    }
    std::fill(stereo + got * kOutputChannels, stereo + static_cast<size_t>(frames) * kOutputChannels, 0.0f);
    // While playing, every frame handed out counts, the silence after the
    // end of the music too: the show's clock must run on in real time past
    // the music, or a track that ends with it (or later) would never end.
    const int played = playing ? frames : 0;

    {
        std::lock_guard<std::mutex> lock(lock_);
        if (decoded)
            storeRecent(decoder_->sourceMono(), decoder_->sourceMonoStart());
        // The device plays one buffer while the next is filled: what starts
        // to be heard now is the buffer handed out the time before.
        // A late render does not stop the sound already handed out, so the
        // clock may run on to the end of this buffer, no further.
        clock_.heardFrame = previousStart_;
        clock_.heardLimit = nextFrame_ + played;
        clock_.advancing = previousFrames_ > 0;
        clock_.at = now;
        if (seekNow)
            clock_.seekCount = seekCount;
    }
    previousStart_ = nextFrame_;
    previousFrames_ = played;
    nextFrame_ += played;
}

void MusicStream::storeRecent(const std::vector<float>& mono, int64_t firstFrame)
{
    // After a seek the held frames start again where the decoder went.
    if (firstFrame != recentEnd_)
        recentStart_ = firstFrame;
    const int64_t ring = static_cast<int64_t>(recent_.size());
    for (size_t i = 0; i < mono.size(); ++i)
        recent_[static_cast<size_t>((firstFrame + static_cast<int64_t>(i)) % ring)] = mono[i];
    recentEnd_ = firstFrame + static_cast<int64_t>(mono.size());
    recentStart_ = std::max(recentStart_, recentEnd_ - ring);
}

} // namespace Audio
