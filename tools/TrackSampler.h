#pragma once
#include "core/QXCFormat.h"
#include "efx/Track.h"
#include <iosfwd>
#include <string>
#include <vector>

// Samples one variable of one node of a package's track over time, as the
// player would evaluate it: at absolute music times, with the spectrum of
// the package's music at each time. For looking at curves without playing.
struct SampleRequest {
    std::string path;     // node names below the track's root, joined by "/"; empty: the root
    std::string variable; // variable name, e.g. "Color"
    float from = 0.0f;
    float to = 0.0f;
    float step = 0.1f;
};

// Parses "PATH:VARIABLE" (the last ':' separates them).
bool parseSampleTarget(const std::string& text, SampleRequest& request);

// The node at `path` below the root, or null.
EFX::Node* findTrackNode(EFX::Track& track, const std::string& path);

// Writes one CSV line "time,value[,value...]" per step from `from` to `to`
// inclusive. Throws std::runtime_error with a clear text when the package
// has no track or the node or variable does not exist.
void sampleVariable(const Core::QXCFormat& package, const SampleRequest& request, std::ostream& out);

// A key of an envelope the variable carries: where it sits on the curve.
struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
};

// The numbers of one sampled variable, for drawing: one row of values per
// component, the envelope keys inside the sampled span, and the spectrum
// bands each component follows (through a spectrum function, or fft(N)
// with a constant N in an expression).
struct SampledCurve {
    std::string label;                         // "PATH:VARIABLE"
    std::vector<std::string> components;       // {"value"}, or {"x", "y", ...}
    std::vector<float> times;
    std::vector<std::vector<float>> values;    // [component][sample]
    std::vector<std::vector<CurveKey>> keys;   // [component]
    std::vector<std::vector<int>> bands;       // [component]
};

// Samples the variable as sampleVariable does. Throws std::runtime_error
// for the same mistakes, and for a text variable, which has no curve.
SampledCurve sampleCurve(const Core::QXCFormat& package, const SampleRequest& request);
