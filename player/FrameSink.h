#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Where captured frames go. Frames arrive as bottom-up RGBA rows, as
// glReadPixels gives them.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Throws std::runtime_error when the frame cannot be stored.
    virtual void write(const std::vector<uint8_t>& rgba, int width, int height) = 0;
    // Ends the output; throws when it could not be completed.
    virtual void finish() {}
};

// Numbered PNG files in a directory: frame-000000.png, frame-000001.png, ...
class PngFrameSink : public FrameSink {
public:
    explicit PngFrameSink(const std::string& directory);
    void write(const std::vector<uint8_t>& rgba, int width, int height) override;

private:
    std::string directory_;
    int index_ = 0;
};

// How ffmpeg encodes a video. On 1280 x 720 frames of the example show
// libx264 needs about 150 ms of processor time a frame at its default
// ("medium"), more than rendering the frame takes (about 90 ms with software
// GL), and about 60 ms at "veryfast", for a file of much the same size at
// the same quality factor: so the encoder is not the slower stage of a
// capture. --preset and --crf trade speed for smaller or better files.
struct VideoEncoding {
    std::string preset = "veryfast"; // libx264 preset (.mp4, .mkv)
    int crf = -1;                      // constant rate factor; -1: the encoder's default
};

// Music bytes in a file of their own in $TMPDIR (else /tmp), for ffmpeg to
// read; the file is removed when the object goes, whatever the way out.
class MusicFile {
public:
    // Throws "unable to write the music for ffmpeg".
    explicit MusicFile(const std::vector<uint8_t>& bytes);
    ~MusicFile();
    MusicFile(const MusicFile&) = delete;
    MusicFile& operator=(const MusicFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A video encoded by ffmpeg through a pipe, with the music muxed in (padded
// with silence or cut to the length of the frames).
class VideoFrameSink : public FrameSink {
public:
    // music: the music file's bytes (may be empty), heard from musicStart
    // seconds. Throws "unable to start ffmpeg: <reason>" when ffmpeg cannot
    // be run.
    VideoFrameSink(const std::string& path, int width, int height, int fps, const std::vector<uint8_t>& music,
                   double musicStart, const VideoEncoding& encoding = VideoEncoding());
    ~VideoFrameSink() override;
    void write(const std::vector<uint8_t>& rgba, int width, int height) override;
    void finish() override;

private:
    std::unique_ptr<MusicFile> music_;
    int pipe_ = -1;
    int process_ = -1;
};

// Whether an output name asks for a video (.mp4, .mkv, .webm) rather than PNG frames.
bool isVideoName(const std::string& path);
// The sink for a capture output name.
std::unique_ptr<FrameSink> makeFrameSink(const std::string& path, int width, int height, int fps,
                                         const std::vector<uint8_t>& music, double musicStart,
                                         const VideoEncoding& encoding = VideoEncoding());
// The ffmpeg arguments that choose the encoder for `path`: libx264 at the
// preset for .mp4 and .mkv, VP9 in its real-time mode for .webm.
std::vector<std::string> encoderArguments(const std::string& path, const VideoEncoding& encoding);
