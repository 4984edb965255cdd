#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Reads finished frames back from the GL without waiting for them. Each
// frame is read into a pixel buffer object, and only the frame read
// `depth - 1` frames earlier is mapped and handed on: by then the GL has
// long finished it, so the renderer goes on drawing instead of stalling.
// Without pixel buffer objects it reads each frame directly.
class FrameReader {
public:
    // Bottom-up RGBA rows of one frame, width x height x 4 bytes.
    using Deliver = std::function<void(const uint8_t* pixels, size_t bytes)>;

    // Needs the GL context; `depth` frames are in flight at most.
    FrameReader(int width, int height, int depth = 3);
    // Deletes the buffers: needs the GL context still.
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    // Starts reading the window's frame (its back buffer), and delivers the
    // oldest frame in flight once `depth` frames are. `drawingFramebuffer`
    // is the framebuffer bound now (a render target still drawing, or 0,
    // the window's): the read takes the window's and then binds that one
    // again, so what is drawn next goes where it went before.
    void read(const Deliver& deliver, unsigned drawingFramebuffer = 0);
    // Delivers every frame still in flight, oldest first.
    void drain(const Deliver& deliver);

    bool pipelined() const { return !buffers_.empty(); }

private:
    void deliverOldest(const Deliver& deliver);

    int width_;
    int height_;
    size_t bytes_;
    std::vector<unsigned> buffers_; // pixel buffer objects, used in turn
    size_t next_ = 0;               // the buffer the next frame goes into
    size_t inFlight_ = 0;
    std::vector<uint8_t> direct_;   // the frame, without pixel buffer objects
};
