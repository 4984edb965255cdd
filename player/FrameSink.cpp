#include "player/FrameSink.h"
#include <png.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error("unable to write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw std::runtime_error("unable to write " + path);
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Fast compression: at level 1 writing keeps up with rendering, and the
    // files are only a little larger than at higher levels.
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = height - 1; y >= 0; --y) // the GL gives rows bottom-up
        png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0)
        throw std::runtime_error("unable to write " + path);
}

} // namespace

bool isVideoName(const std::string& path)
{
    return endsWith(path, ".mp4") || endsWith(path, ".mkv") || endsWith(path, ".webm");
}

std::unique_ptr<FrameSink> makeFrameSink(const std::string& path, int width, int height, int fps,
                                         const std::vector<uint8_t>& music, double musicStart,
                                         const VideoEncoding& encoding)
{
    if (isVideoName(path))
        return std::make_unique<VideoFrameSink>(path, width, height, fps, music, musicStart, encoding);
    return std::make_unique<PngFrameSink>(path);
}

PngFrameSink::PngFrameSink(const std::string& directory) : directory_(directory)
{
    std::error_code error;
    std::filesystem::create_directories(directory_, error);
    if (!std::filesystem::is_directory(directory_))
        throw std::runtime_error("unable to create the directory " + directory_);
}

void PngFrameSink::write(const std::vector<uint8_t>& rgba, int width, int height)
{
    char name[32];
    std::snprintf(name, sizeof(name), "/frame-%06d.png", index_++);
    writePng(directory_ + name, rgba, width, height);
}

MusicFile::MusicFile(const std::vector<uint8_t>& bytes)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zorvo-music-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        throw std::runtime_error("unable to write the music for ffmpeg");
    path_ = pattern;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    const bool closed = close(fd) == 0;
    if (done != bytes.size() || !closed) {
        // Not constructed, so the destructor will not remove it.
        std::remove(path_.c_str());
        throw std::runtime_error("unable to write the music for ffmpeg");
    }
}

MusicFile::~MusicFile()
{
    if (!path_.empty())
        std::remove(path_.c_str());
}

namespace {

// How much nicer than the player the encoder is.
const int kEncoderNiceness = 10;

// Linux's default limit for an unprivileged pipe.
const int kPipeBytes = 1 << 20;

// Starts `args` (args[0] found on PATH) with its standard input reading from
// a pipe whose writing end is returned. Everything is prepared before the
// child exists: the child only rearranges its input and runs the program.
pid_t spawnWithInputPipe(const std::vector<std::string>& args, int& writeEnd)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("unable to start ffmpeg: ") + std::strerror(errno));
    // A frame is megabytes: a larger pipe takes it in a few writes instead
    // of dozens of 64 KiB ones, each a switch between the two processes.
    // Where the system allows less, the default size does.
    fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    pid_t child = -1;
    const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (error != 0) {
        close(fds[1]);
        throw std::runtime_error(std::string("unable to start ffmpeg: ") + std::strerror(error));
    }
    writeEnd = fds[1];
    return child;
}

} // namespace

std::vector<std::string> encoderArguments(const std::string& path, const VideoEncoding& encoding)
{
    std::vector<std::string> args;
    if (endsWith(path, ".webm")) {
        args = {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1"};
        if (encoding.crf >= 0)
            args.insert(args.end(), {"-crf", std::to_string(encoding.crf), "-b:v", "0"});
        return args;
    }
    args = {"-c:v", "libx264", "-preset", encoding.preset};
    if (encoding.crf >= 0)
        args.insert(args.end(), {"-crf", std::to_string(encoding.crf)});
    return args;
}

VideoFrameSink::VideoFrameSink(const std::string& path, int width, int height, int fps,
                               const std::vector<uint8_t>& music, double musicStart, const VideoEncoding& encoding)
{
    // ffmpeg finds the music's format from its content.
    if (!music.empty())
        music_ = std::make_unique<MusicFile>(music);

    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string rate = std::to_string(fps);
    const std::string start = std::to_string(musicStart);
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
                                     "-f", "rawvideo", "-pixel_format", "rgba", "-video_size", size,
                                     "-framerate", rate, "-i", "pipe:0"};
    if (music_) {
        // The music is padded with silence and cut where the frames end: the
        // video lasts as long as the track, whether the music ends before it
        // or goes on after it.
        args.insert(args.end(),
                    {"-ss", start, "-i", music_->path(), "-map", "0:v", "-map", "1:a", "-af", "apad", "-shortest"});
    }
    const std::vector<std::string> encoder = encoderArguments(path, encoding);
    args.insert(args.end(), encoder.begin(), encoder.end());
    args.insert(args.end(), {"-vf", "vflip", "-pix_fmt", "yuv420p", path});

    // No shell: names are passed as they are.
    process_ = spawnWithInputPipe(args, pipe_);
    // The encoder runs at a lower priority than the player. Rendering is the
    // slower stage, and its one thread that prepares the drawing is the
    // critical path: the encoder then takes the time that rendering leaves
    // idle instead of delaying it. When the encoder falls behind, the full
    // queue stops the player and the encoder gets the processor. ffmpeg
    // starts its threads only after reading the first frame, and each
    // inherits this, so it is set before anything is written.
    const int ownNiceness = getpriority(PRIO_PROCESS, 0);
    setpriority(PRIO_PROCESS, static_cast<id_t>(process_), std::min(19, ownNiceness + kEncoderNiceness));
    std::signal(SIGPIPE, SIG_IGN); // a dead ffmpeg shows as a failed write instead
}

VideoFrameSink::~VideoFrameSink()
{
    if (pipe_ >= 0)
        close(pipe_);
    if (process_ > 0)
        waitpid(process_, nullptr, 0);
}

void VideoFrameSink::write(const std::vector<uint8_t>& rgba, int, int)
{
    size_t done = 0;
    while (done < rgba.size()) {
        const ssize_t n = ::write(pipe_, rgba.data() + done, rgba.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("ffmpeg stopped taking frames");
        done += static_cast<size_t>(n);
    }
}

void VideoFrameSink::finish()
{
    close(pipe_);
    pipe_ = -1;
    int status = 0;
    waitpid(process_, &status, 0);
    process_ = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("ffmpeg could not encode the video");
}
