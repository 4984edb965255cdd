#pragma once
#include "core/Resource.h"
#include <string>
#include <vector>

// Small music files made on the spot with libsndfile.
namespace MusicFixtures {

enum class Codec { Ogg, Mp3 };

std::vector<float> sine(double hertz, double seconds, int rate, float amplitude);
// Single-sample clicks of 0.9 every `period` seconds, the first at 0.
std::vector<float> clicks(double seconds, double period, int rate);
// A mono file of the samples, as its bytes.
std::string encode(const std::vector<float>& mono, int rate, Codec codec);
Ref<Core::Resource> resource(const std::string& name, const std::string& bytes);
// The index of the largest entry of the first 256 of a spectrum.
int peakBin(const float* magnitudes);

} // namespace MusicFixtures
