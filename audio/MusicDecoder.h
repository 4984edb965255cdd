#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct sf_private_tag;

namespace Audio {

// A file that lies in memory, read through libsndfile's virtual I/O.
struct MemoryFile {
    const uint8_t* data;
    int64_t size;
    int64_t position;
};

// The rate and layout of what is played: the sound output's.
constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;

// Decoded music as the file holds it: interleaved stereo float at the
// music's own rate.
struct PcmBuffer {
    std::vector<float> samples;
    int rate = kOutputRate;
    int64_t frames() const { return static_cast<int64_t>(samples.size() / kOutputChannels); }
    double seconds() const { return static_cast<double>(frames()) / rate; }
};

// Streams an MP3 or Ogg Vorbis file that lies in memory (libsndfile's virtual
// I/O over the caller's bytes, which must outlive the decoder) as interleaved
// stereo float: for playing, at kOutputRate (other rates go through a linear
// resampler), or at the music's own rate. Mono is copied to both sides,
// further channels beyond the first two are dropped. Not thread-safe: one
// thread drives it at a time.
class MusicDecoder {
public:
    // Throws std::runtime_error when the bytes are not a readable sound file.
    MusicDecoder(const uint8_t* data, size_t size);
    ~MusicDecoder();
    MusicDecoder(const MusicDecoder&) = delete;
    MusicDecoder& operator=(const MusicDecoder&) = delete;

    // Fills up to `frames` stereo frames at kOutputRate; returns how many,
    // fewer only at the end.
    size_t read(float* stereo, size_t frames);
    // Moves to an output frame; past the end means the next read returns 0.
    void seek(int64_t frame);
    // Fills up to `frames` stereo frames at the music's own rate, from the
    // start or where the last seek put it; not to be mixed with read.
    size_t readSource(float* stereo, size_t frames);
    int sourceRate() const { return sourceRate_; }
    int sourceChannels() const { return sourceChannels_; }

    // The frames of the music (at its own rate, as mono) that the last read
    // went through, and the index of the first of them: what was played, as
    // the file holds it.
    const std::vector<float>& sourceMono() const { return sourceMono_; }
    int64_t sourceMonoStart() const { return sourceMonoStart_; }

private:
    bool fetchSourceFrame();

    MemoryFile memory_;
    sf_private_tag* file_ = nullptr;
    int sourceRate_ = 0;
    int sourceChannels_ = 0;
    // Source frames as read, and the two the resampler interpolates between.
    std::vector<float> sourceBlock_;
    size_t blockFrames_ = 0;
    size_t blockNext_ = 0;
    float previous_[2] = {0, 0};
    float current_[2] = {0, 0};
    double phase_ = 0;     // position between previous_ and current_, in [0, 1)
    bool primed_ = false;  // previous_ and current_ hold real frames
    bool ended_ = false;
    int64_t sourceNext_ = 0;  // index of the next source frame to fetch
    std::vector<float> sourceMono_;
    int64_t sourceMonoStart_ = 0;
};

// Decodes a whole in-memory file at its own rate; throws std::runtime_error
// when unreadable.
PcmBuffer decodeMusic(const uint8_t* data, size_t size);

} // namespace Audio
