/*
 * Makes mono test signals, encodes them with libsndfile through a temporary file whose bytes
 * become a Core::Resource, and finds a spectrum's peak.
 */
#include "MusicFixtures.h"
#include "TestFiles.h"
#include <sndfile.h>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace MusicFixtures {

std::vector<float> sine(double hertz, double seconds, int rate, float amplitude)
{
    // The sample count is truncated: 0.5 s at 44100 Hz gives 22050 samples.
    std::vector<float> samples(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * static_cast<float>(std::sin(2 * M_PI * hertz * static_cast<double>(i) / rate));
    return samples;
}

std::vector<float> clicks(double seconds, double period, int rate)
{
    std::vector<float> samples(static_cast<size_t>(seconds * rate), 0.0f);
    // Each click lands on the sample nearest a multiple of period. For 1 s, period 0.25 and rate 8
    // there are 8 samples, with clicks at 0, 2, 4 and 6.
    for (double t = 0; t < seconds; t += period)
        samples[static_cast<size_t>(std::lround(t * rate))] = 0.9f;
    return samples;
}

std::string encode(const std::vector<float>& mono, int rate, Codec codec)
{
    TestFiles::TempDir dir;
    std::string path = dir.file(codec == Codec::Ogg ? "music.ogg" : "music.mp3");
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = 1;
    info.format = codec == Codec::Ogg ? SF_FORMAT_OGG | SF_FORMAT_VORBIS : SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        throw std::runtime_error(std::string("cannot write a music fixture: ") + sf_strerror(nullptr));
    sf_writef_float(file, mono.data(), static_cast<sf_count_t>(mono.size()));
    sf_close(file);
    // The file is read back while dir still exists; the directory is removed when encode returns.
    return TestFiles::readFile(path);
}

Ref<Core::Resource> resource(const std::string& name, const std::string& bytes)
{
    Ref<Core::Resource> made(new Core::Resource);
    made->setName(name);
    made->setData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return made;
}

int peakBin(const float* magnitudes)
{
    // On a tie the lowest index wins, because max_element returns the first largest entry.
    return static_cast<int>(std::max_element(magnitudes, magnitudes + 256) - magnitudes);
}

} // namespace MusicFixtures
