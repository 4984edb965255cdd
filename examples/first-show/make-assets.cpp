// Makes the example show's music and pictures from nothing but code:
//   make-first-show-assets OUTDIR
// writes OUTDIR/music.ogg (64 s at 120 BPM), a few PNG pictures and the
// meshes of the 3D stage (box.msh, floor.msh, torus.lwo and the shapes its
// controllers deform).
#include "sg/LightWaveWriter.h"
#include "sg/MeshGeometry.h"
#include "sg/MshFile.h"
#include <sndfile.h>
#include <png.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kBpm = 120;
constexpr double kBeat = 60.0 / kBpm;
constexpr int kBars = 32;
constexpr double kSeconds = kBars * 4 * kBeat;
constexpr double kPi = 3.14159265358979323846;

// A small deterministic noise source, so every build makes the same music.
struct Noise {
    uint32_t state = 12345;
    float next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

double midiToHertz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

struct Mix {
    std::vector<float> left, right;
    Mix() : left(static_cast<size_t>(kSeconds * kRate) + kRate), right(left.size()) {}
    void add(size_t frame, float value, float pan = 0.0f)
    {
        if (frame >= left.size())
            return;
        left[frame] += value * (1.0f - pan) * 0.5f;
        right[frame] += value * (1.0f + pan) * 0.5f;
    }
};

void kick(Mix& mix, double at, float gain)
{
    const size_t start = static_cast<size_t>(at * kRate);
    double phase = 0;
    for (int i = 0; i < kRate * 0.4; ++i) {
        const double t = static_cast<double>(i) / kRate;
        phase += 2 * kPi * (45 + 110 * std::exp(-t * 30)) / kRate;
        mix.add(start + i, gain * static_cast<float>(std::sin(phase) * std::exp(-t * 8)));
    }
}

void snare(Mix& mix, Noise& noise, double at, float gain)
{
    const size_t start = static_cast<size_t>(at * kRate);
    for (int i = 0; i < kRate * 0.2; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double body = std::sin(2 * kPi * 190 * t) * std::exp(-t * 30);
        mix.add(start + i, gain * static_cast<float>((noise.next() * 0.7 + body * 0.5) * std::exp(-t * 18)));
    }
}

void hat(Mix& mix, Noise& noise, double at, float gain)
{
    const size_t start = static_cast<size_t>(at * kRate);
    float previous = 0;
    for (int i = 0; i < kRate * 0.05; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const float white = noise.next();
        mix.add(start + i, gain * (white - previous) * static_cast<float>(std::exp(-t * 70)), 0.3f);
        previous = white;
    }
}

// A detuned saw pair through a one-pole low-pass, with an envelope.
void saw(Mix& mix, double at, double length, int note, float gain, double cutoff, float pan)
{
    const size_t start = static_cast<size_t>(at * kRate);
    const double hertz = midiToHertz(note);
    const double alpha = 1 - std::exp(-2 * kPi * cutoff / kRate);
    double a = 0, b = 0, filtered = 0;
    for (int i = 0; i < length * kRate; ++i) {
        const double t = static_cast<double>(i) / kRate;
        a = std::fmod(a + hertz / kRate, 1.0);
        b = std::fmod(b + hertz * 1.007 / kRate, 1.0);
        filtered += alpha * ((a + b - 1.0) - filtered);
        const double attack = std::min(1.0, t * 50), release = std::min(1.0, (length - t) * 20);
        mix.add(start + i, gain * static_cast<float>(filtered * attack * release), pan);
    }
}

std::vector<float> composeMusic()
{
    Mix mix;
    Noise noise;
    // Am - F - C - G, one chord per bar.
    const int roots[4] = {57, 53, 48, 55};
    const int chords[4][3] = {{69, 72, 76}, {65, 69, 72}, {64, 67, 72}, {62, 67, 71}};
    const int arpeggio[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int bar = 0; bar < kBars; ++bar) {
        const double barStart = bar * 4 * kBeat;
        const int chord = bar % 4;
        const bool ending = bar >= kBars - 2;
        const float fade = ending ? 0.5f : 1.0f;
        // Pad all along.
        for (int n = 0; n < 3; ++n)
            saw(mix, barStart, 4 * kBeat, chords[chord][n] - 12, 0.05f * fade, 900, n - 1.0f);
        if (bar >= 2 && !ending)
            for (int beat = 0; beat < 4; ++beat)
                kick(mix, barStart + beat * kBeat, bar < 4 ? 0.5f : 0.9f);
        if (bar >= 4 && !ending) {
            snare(mix, noise, barStart + kBeat, 0.45f);
            snare(mix, noise, barStart + 3 * kBeat, 0.45f);
            for (int eighth = 0; eighth < 8; ++eighth)
                saw(mix, barStart + eighth * kBeat / 2, kBeat / 2 * 0.9, roots[chord] - 12, 0.22f, 500, 0);
        }
        if (bar >= 8 && !ending)
            for (int eighth = 0; eighth < 8; ++eighth)
                hat(mix, noise, barStart + eighth * kBeat / 2 + (eighth % 2 ? 0.01 : 0), eighth % 2 ? 0.25f : 0.15f);
        if (bar >= 16 && bar < kBars - 2)
            for (int sixteenth = 0; sixteenth < 16; ++sixteenth)
                saw(mix, barStart + sixteenth * kBeat / 4, kBeat / 4 * 0.8,
                    chords[chord][arpeggio[sixteenth % 8] % 3] + (sixteenth >= 8 ? 12 : 0), 0.06f, 3000,
                    sixteenth % 2 ? 0.6f : -0.6f);
    }
    kick(mix, (kBars - 1) * 4 * kBeat, 0.9f);
    std::vector<float> frames(mix.left.size() * 2);
    float peak = 0;
    for (size_t i = 0; i < mix.left.size(); ++i)
        peak = std::max({peak, std::abs(mix.left[i]), std::abs(mix.right[i])});
    const float scale = peak > 0 ? 0.9f / peak : 1.0f;
    for (size_t i = 0; i < mix.left.size(); ++i) {
        frames[2 * i] = mix.left[i] * scale;
        frames[2 * i + 1] = mix.right[i] * scale;
    }
    return frames;
}

bool writeOgg(const std::string& path, const std::vector<float>& frames)
{
    SF_INFO info = {};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    double quality = 0.5;
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    // The Vorbis encoder wants its input in modest blocks.
    const size_t total = frames.size() / 2, block = 4096;
    bool ok = true;
    for (size_t at = 0; at < total && ok; at += block) {
        const sf_count_t count = static_cast<sf_count_t>(std::min(block, total - at));
        ok = sf_writef_float(file, frames.data() + at * 2, count) == count;
    }
    sf_close(file);
    return ok;
}

struct Picture {
    int width, height;
    std::vector<uint8_t> rgba;
    Picture(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4) {}
    void set(int x, int y, float r, float g, float b, float a)
    {
        uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        const float values[4] = {r, g, b, a};
        for (int c = 0; c < 4; ++c)
            p[c] = static_cast<uint8_t>(std::clamp(values[c], 0.0f, 1.0f) * 255.0f + 0.5f);
    }
};

bool writePng(const std::string& path, const Picture& picture)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y)
        png_write_row(png, &picture.rgba[static_cast<size_t>(y) * picture.width * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// A soft round glow, white at the centre.
Picture glow(int size)
{
    Picture p(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float a = std::pow(std::max(0.0f, 1 - d), 2.0f);
            p.set(x, y, 1, 1, 1, a);
        }
    return p;
}

// A sunset disc with horizontal cuts, the classic synth-wave sun.
Picture sun(int size)
{
    Picture p(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size * 2 - 1, v = (y + 0.5f) / size * 2 - 1;
            const float d = std::sqrt(u * u + v * v);
            const float edge = std::clamp((1 - d) * size * 0.5f, 0.0f, 1.0f);
            const float band = v > 0.1f && std::fmod((v + 1) * 12, 2.0f) < (v + 0.2f) * 1.2f ? 0.0f : 1.0f;
            const float t = (v + 1) / 2;
            p.set(x, y, 1.0f, 0.85f - 0.6f * t, 0.3f + 0.4f * t, edge * band);
        }
    return p;
}

// A neon perspective-free grid of lines on transparent ground.
Picture grid(int size, int cells)
{
    Picture p(size, size);
    const int cell = size / cells;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int gx = std::min(x % cell, cell - x % cell), gy = std::min(y % cell, cell - y % cell);
            const float line = std::exp(-static_cast<float>(std::min(gx, gy)) * 0.9f);
            p.set(x, y, 0.2f + 0.8f * line, 0.3f * line, 1.0f, line);
        }
    return p;
}

// Smooth colour bands for the backdrop.
Picture sky(int width, int height)
{
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float t = static_cast<float>(y) / (height - 1);
            p.set(x, y, 0.05f + 0.5f * t * t, 0.02f + 0.1f * t, 0.2f + 0.25f * (1 - t), 1);
        }
    return p;
}

// Checkers in two tones, for the blur and pixelate scenes.
Picture checker(int size, int cells)
{
    Picture p(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool on = ((x * cells / size) + (y * cells / size)) % 2 == 0;
            p.set(x, y, on ? 1.0f : 0.1f, on ? 0.8f : 0.1f, on ? 0.2f : 0.3f, 1);
        }
    return p;
}

// A sphere map for chrome: a sunset sky above a bright horizon ring and
// dark violet ground with neon lines below, as a shiny object would
// mirror the show's backdrop.
Picture chrome(int size)
{
    Picture p(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size * 2 - 1, v = (y + 0.5f) / size * 2 - 1;
            const float horizon = std::exp(-v * v * 60);
            if (v > 0) { // sky: orange at the horizon to deep blue at the top
                p.set(x, y, std::min(1.0f, 0.2f + 0.9f * (1 - v) + horizon), 0.25f + 0.5f * (1 - v) * (1 - v) + horizon,
                      0.5f + 0.3f * v + horizon, 1);
            } else { // ground: violet with glowing lines
                const float line = std::exp(-std::fabs(std::sin(u * 9.0f)) * 12) + std::exp(-std::fabs(std::sin(v * 7.0f)) * 12);
                p.set(x, y, std::min(1.0f, 0.15f + 0.8f * line + horizon), 0.05f + 0.2f * line + horizon,
                      std::min(1.0f, 0.3f + 0.7f * line + horizon), 1);
            }
        }
    return p;
}

// A rain drop seen from the side: a thin vertical line, brightest at its
// lower end, on transparent ground.
Picture streak(int width, int height)
{
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float across = ((x + 0.5f) / width * 2 - 1) * 4;
            const float along = (y + 0.5f) / height;
            p.set(x, y, 1, 1, 1, std::exp(-across * across) * along * std::min(1.0f, (1 - along) * 8));
        }
    return p;
}

template <class Bytes>
bool writeBytes(const std::string& path, const Bytes& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

SG::MeshGeometry withSurface(SG::MeshGeometry geometry, const std::string& surface)
{
    geometry.surfaces[0].name = surface;
    return geometry;
}

// A grid of nu x nv quads from `origin` along u and v, facing u x v, with
// the texture repeated `repeatV` times along v.
void addPatch(SG::MeshGeometry& geometry, const Math::Vector3& origin, const Math::Vector3& u,
              const Math::Vector3& v, int nu, int nv, float repeatV)
{
    const uint32_t first = static_cast<uint32_t>(geometry.positions.size());
    for (int b = 0; b <= nv; ++b)
        for (int a = 0; a <= nu; ++a) {
            const float s = static_cast<float>(a) / nu, t = static_cast<float>(b) / nv;
            geometry.positions.push_back(origin + u * s + v * t);
            geometry.uvs.push_back(s);
            geometry.uvs.push_back(t * repeatV);
        }
    const uint32_t row = static_cast<uint32_t>(nu + 1);
    for (int b = 0; b < nv; ++b)
        for (int a = 0; a < nu; ++a) {
            const uint32_t corner = first + static_cast<uint32_t>(b) * row + static_cast<uint32_t>(a);
            geometry.polygons.push_back({{corner, corner + 1, corner + row + 1, corner + row}, 0});
        }
}

// A square column standing on the origin, cut into `segments` slices along
// its height so that it can bend and twist smoothly.
SG::MeshGeometry makeColumn(float halfX, float halfZ, float height, int segments, float repeat)
{
    SG::MeshGeometry g;
    const float x = halfX, z = halfZ, h = height;
    addPatch(g, {x, 0, z}, {0, 0, -2 * z}, {0, h, 0}, 1, segments, repeat);
    addPatch(g, {-x, 0, -z}, {0, 0, 2 * z}, {0, h, 0}, 1, segments, repeat);
    addPatch(g, {-x, 0, z}, {2 * x, 0, 0}, {0, h, 0}, 1, segments, repeat);
    addPatch(g, {x, 0, -z}, {-2 * x, 0, 0}, {0, h, 0}, 1, segments, repeat);
    addPatch(g, {-x, h, z}, {2 * x, 0, 0}, {0, 0, -2 * z}, 1, 1, 1);
    addPatch(g, {-x, 0, -z}, {2 * x, 0, 0}, {0, 0, 2 * z}, 1, 1, 1);
    return g;
}

// The column laid down along +X (a quarter turn about Z keeps the faces
// facing outwards).
SG::MeshGeometry makeBar(float length, float thickness, float width, int segments)
{
    SG::MeshGeometry g = makeColumn(thickness / 2, width / 2, length, segments, 8);
    for (Math::Vector3& p : g.positions)
        p = {p.y, -p.x, p.z};
    return g;
}

// A UV sphere: rings from the top pole down, segments around; the poles are
// triangles and the seam points repeat. make-show-json.py builds the same
// points in the same order for the morph targets and the extruded faces.
SG::MeshGeometry makeSphere(float radius, int segments, int rings)
{
    SG::MeshGeometry g;
    for (int j = 0; j <= rings; ++j)
        for (int i = 0; i <= segments; ++i) {
            const double theta = kPi * j / rings, phi = 2 * kPi * i / segments;
            g.positions.push_back({static_cast<float>(radius * std::sin(theta) * std::cos(phi)),
                                   static_cast<float>(radius * std::cos(theta)),
                                   static_cast<float>(radius * std::sin(theta) * std::sin(phi))});
            g.uvs.push_back(static_cast<float>(i) / segments);
            g.uvs.push_back(static_cast<float>(j) / rings);
        }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < segments; ++i) {
            const uint32_t a = static_cast<uint32_t>(j) * row + static_cast<uint32_t>(i);
            const uint32_t b = a + 1, c = a + row, d = c + 1;
            if (j == 0)
                g.polygons.push_back({{a, d, c}, 0});
            else if (j == rings - 1)
                g.polygons.push_back({{a, b, c}, 0});
            else
                g.polygons.push_back({{a, b, d, c}, 0});
        }
    return g;
}

bool writeMsh(const std::string& dir, const std::string& name, const SG::MeshGeometry& geometry)
{
    return writeBytes(dir + "/" + name, SG::MshFile::write(*SG::meshFromGeometry(geometry, name)));
}

// The 3D stage's meshes: surfaces are named after the shaders show.json
// defines for them (chrome torus, neon pillars, the grid floor). The torus
// goes through the LightWave writer so that the show loads both formats.
// The twisting column, the lagging bar, the morphing blob and the ball
// whose panels pop out are finely cut so that their deformations show.
bool writeMeshes(const std::string& dir)
{
    const SG::MeshGeometry box = withSurface(SG::makeBox({4, 12, 4}), "neon pillar");
    const SG::MeshGeometry floor = withSurface(SG::makeGrid(40, 40, 400, 400), "neon floor");
    const SG::MeshGeometry torus = withSurface(SG::makeTorus(7, 2.2f, 48, 24), "chrome");
    bool ok = writeMsh(dir, "box.msh", box);
    ok = writeMsh(dir, "floor.msh", floor) && ok;
    ok = writeMsh(dir, "column.msh", withSurface(makeColumn(1.6f, 1.6f, 20, 40, 10), "neon column")) && ok;
    ok = writeMsh(dir, "bar.msh", withSurface(makeBar(26, 0.5f, 1.4f, 64), "neon bar")) && ok;
    ok = writeMsh(dir, "bone.msh", withSurface(makeColumn(0.5f, 0.5f, 1, 1, 1), "robot")) && ok;
    ok = writeMsh(dir, "blob.msh", withSurface(makeSphere(3, 32, 20), "morph skin")) && ok;
    ok = writeMsh(dir, "ball.msh", withSurface(makeSphere(3.2f, 12, 8), "disco")) && ok;
    ok = writeMsh(dir, "orb.msh", withSurface(makeSphere(1, 16, 10), "chrome")) && ok;
    return writeBytes(dir + "/torus.lwo", SG::writeLightWave(torus)) && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-first-show-assets OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = writeOgg(dir + "/music.ogg", composeMusic());
    ok = writePng(dir + "/glow.png", glow(128)) && ok;
    ok = writePng(dir + "/sun.png", sun(256)) && ok;
    ok = writePng(dir + "/grid.png", grid(256, 8)) && ok;
    ok = writePng(dir + "/sky.png", sky(64, 256)) && ok;
    ok = writePng(dir + "/checker.png", checker(256, 8)) && ok;
    ok = writePng(dir + "/chrome.png", chrome(256)) && ok;
    ok = writePng(dir + "/streak.png", streak(16, 128)) && ok;
    ok = writeMeshes(dir) && ok;
    if (!ok) {
        std::fprintf(stderr, "make-first-show-assets: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
