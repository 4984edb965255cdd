/*
 * Decodes a sound file held in memory through libsndfile's virtual I/O callbacks over a
 * MemoryFile. fetchSourceFrame pulls source frames a block at a time, keeps the last two in
 * previous_ and current_, and logs each one as mono in sourceMono_. read turns that pair into
 * kOutputRate frames by linear interpolation on phase_, while readSource copies frames at the
 * file's own rate. seek resets the block, the phase and the priming so that the next read starts
 * over at the new position.
 */
#include "audio/MusicDecoder.h"
#include <sndfile.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Audio {

namespace {

// Source frames per sf_readf_float call; sourceBlock_ holds one block of all channels.
constexpr size_t kBlockFrames = 1024;
constexpr int kMinimumRate = 4000;
constexpr int kMaximumRate = 384000;
constexpr int kMaximumChannels = 64;

struct MemoryAccess {
    using State = MemoryFile;
    static State& state(void* user) { return *static_cast<State*>(user); }

    static sf_count_t length(void* user) { return state(user).size; }
    static sf_count_t tell(void* user) { return state(user).position; }
    static sf_count_t seek(sf_count_t offset, int whence, void* user)
    {
        State& s = state(user);
        sf_count_t base = whence == SEEK_CUR ? s.position : whence == SEEK_END ? s.size : 0;
        // Clamped to [0, size]: with size 100 and position 90, SEEK_CUR by 20 lands on 100.
        s.position = std::clamp<sf_count_t>(base + offset, 0, s.size);
        return s.position;
    }
    static sf_count_t read(void* out, sf_count_t count, void* user)
    {
        State& s = state(user);
        // Never past the end: asking for 50 bytes at position 90 of 100 copies 10.
        sf_count_t n = std::clamp<sf_count_t>(count, 0, s.size - s.position);
        if (n > 0)
            std::memcpy(out, s.data + s.position, static_cast<size_t>(n));
        s.position += n;
        return n;
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
};

SF_VIRTUAL_IO memoryIo = {MemoryAccess::length, MemoryAccess::seek, MemoryAccess::read,
                          MemoryAccess::write, MemoryAccess::tell};

} // namespace

MusicDecoder::MusicDecoder(const uint8_t* data, size_t size)
    : memory_{data, static_cast<int64_t>(size), 0}
{
    SF_INFO info = {};
    if (data && size > 0)
        file_ = sf_open_virtual(&memoryIo, SFM_READ, &info, &memory_);
    if (!file_)
        throw std::runtime_error("unable to decode the music resource");
    sourceRate_ = info.samplerate;
    sourceChannels_ = info.channels;
    // Rates far from any real music would make the resampler's output (and a
    // whole decode) absurdly large or slow: such files are refused.
    if (sourceRate_ < kMinimumRate || sourceRate_ > kMaximumRate || sourceChannels_ <= 0 ||
        sourceChannels_ > kMaximumChannels) {
        // The destructor does not run when a constructor throws, so the file is closed here.
        sf_close(file_);
        throw std::runtime_error("unable to decode the music resource");
    }
    sourceBlock_.resize(kBlockFrames * static_cast<size_t>(sourceChannels_));
    // Room for what a read of a few blocks goes through, so that the audio
    // thread seldom allocates.
    sourceMono_.reserve(16 * kBlockFrames);
}

MusicDecoder::~MusicDecoder()
{
    sf_close(file_);
}

// Moves the resampler one source frame on: current_ becomes previous_ and the
// next source frame, reduced to stereo, becomes current_.
bool MusicDecoder::fetchSourceFrame()
{
    // Refilled only once every frame of the last block is used; a short read near the end still
    // serves its frames, and zero frames means the end.
    if (blockNext_ == blockFrames_) {
        sf_count_t got = sf_readf_float(file_, sourceBlock_.data(), kBlockFrames);
        blockFrames_ = got > 0 ? static_cast<size_t>(got) : 0;
        blockNext_ = 0;
        if (blockFrames_ == 0)
            return false;
    }
    const float* frame = &sourceBlock_[blockNext_ * static_cast<size_t>(sourceChannels_)];
    ++blockNext_;
    previous_[0] = current_[0];
    previous_[1] = current_[1];
    current_[0] = frame[0];
    current_[1] = sourceChannels_ > 1 ? frame[1] : frame[0];
    sourceMono_.push_back(0.5f * (current_[0] + current_[1]));
    ++sourceNext_;
    return true;
}

size_t MusicDecoder::read(float* stereo, size_t frames)
{
    sourceMono_.clear();
    sourceMonoStart_ = sourceNext_;
    if (!primed_ && !ended_) {
        // Two real frames to interpolate between (a one-frame file repeats it).
        if (!fetchSourceFrame())
            ended_ = true;
        else if (!fetchSourceFrame())
            current_[0] = previous_[0], current_[1] = previous_[1];
        primed_ = true;
    }
    // Source frames per output frame: a 22050 Hz file gives 0.5, so each source frame yields two
    // output frames, at t = 0 and t = 0.5.
    const double step = static_cast<double>(sourceRate_) / kOutputRate;
    size_t done = 0;
    while (done < frames && !ended_) {
        float t = static_cast<float>(phase_);
        stereo[2 * done] = previous_[0] + (current_[0] - previous_[0]) * t;
        stereo[2 * done + 1] = previous_[1] + (current_[1] - previous_[1]) * t;
        ++done;
        phase_ += step;
        // A step above 1 (about 2.18 for a 96000 Hz file) fetches two or more frames here,
        // skipping those in between.
        while (phase_ >= 1.0 && !ended_) {
            phase_ -= 1.0;
            if (!fetchSourceFrame())
                ended_ = true;
        }
    }
    return done;
}

void MusicDecoder::seek(int64_t frame)
{
    // Output frame to source position: frame 1 of a 22050 Hz file is 0.5, giving whole 0 and phase
    // 0.5; the next read primes from frames 0 and 1 and starts halfway between them.
    double source = static_cast<double>(std::max<int64_t>(frame, 0)) * sourceRate_ / kOutputRate;
    double whole = std::floor(source);
    blockFrames_ = blockNext_ = 0;
    primed_ = false;
    phase_ = source - whole;
    // A seek libsndfile cannot make returns a negative value; ended_ then makes the next read
    // return 0.
    ended_ = sf_seek(file_, static_cast<sf_count_t>(whole), SEEK_SET) < 0;
    sourceNext_ = static_cast<int64_t>(whole);
}

size_t MusicDecoder::readSource(float* stereo, size_t frames)
{
    sourceMono_.clear();
    sourceMonoStart_ = sourceNext_;
    size_t done = 0;
    while (done < frames && !ended_ && fetchSourceFrame()) {
        stereo[2 * done] = current_[0];
        stereo[2 * done + 1] = current_[1];
        ++done;
    }
    return done;
}

PcmBuffer decodeMusic(const uint8_t* data, size_t size)
{
    MusicDecoder decoder(data, size);
    PcmBuffer pcm;
    pcm.rate = decoder.sourceRate();
    std::vector<float> block(kBlockFrames * kOutputChannels);
    for (;;) {
        size_t got = decoder.readSource(block.data(), kBlockFrames);
        pcm.samples.insert(pcm.samples.end(), block.begin(), block.begin() + static_cast<long>(got * kOutputChannels));
        // A short block means the end: 2500 frames come as 1024, 1024 and 452; at an exact
        // multiple of 1024, the last call returns 0 and adds nothing.
        if (got < kBlockFrames)
            return pcm;
    }
}

} // namespace Audio
