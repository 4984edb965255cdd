#include "tools/TrackSampler.h"
#include "core/Spectrum.h"
#include "efx/TrackResource.h"
#include "audio/MusicResource.h"
#include "audio/MusicDecoder.h"
#include "audio/SpectrumAnalyzer.h"
#include "anim/SEL.h"
#include "math/FFTFunction.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace {

// Enough steps for any curve a person reads; more is a typo.
constexpr double kMaxSamples = 10000000;

std::string number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.7g", static_cast<double>(value));
    return text;
}

// CSV quoting for text values: quoted when they hold a comma, quote or line break.
std::string csvText(const std::string& value)
{
    if (value.find_first_of(",\"\n\r") == std::string::npos)
        return value;
    std::string quoted = "\"";
    for (char c : value) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

std::string valueAt(Core::Variable& variable, float t)
{
    if (dynamic_cast<Core::IntegerVariable*>(&variable)) {
        Core::IntegerValue v;
        variable.evaluate(t, &v);
        return std::to_string(v.value);
    }
    if (dynamic_cast<Core::FloatVariable*>(&variable)) {
        Core::FloatValue v;
        variable.evaluate(t, &v);
        return number(v.value);
    }
    if (dynamic_cast<Core::StringVariable*>(&variable)) {
        Core::StringValue v;
        variable.evaluate(t, &v);
        return csvText(v.value);
    }
    if (dynamic_cast<Core::Vector2Variable*>(&variable)) {
        Core::Vector2Value v;
        variable.evaluate(t, &v);
        return number(v.x) + "," + number(v.y);
    }
    if (dynamic_cast<Core::Vector3Variable*>(&variable)) {
        Core::Vector3Value v;
        variable.evaluate(t, &v);
        return number(v.x) + "," + number(v.y) + "," + number(v.z);
    }
    Core::Vector4Value v;
    variable.evaluate(t, &v);
    return number(v.x) + "," + number(v.y) + "," + number(v.z) + "," + number(v.w);
}

} // namespace

bool parseSampleTarget(const std::string& text, SampleRequest& request)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 == text.size())
        return false;
    request.path = text.substr(0, colon);
    request.variable = text.substr(colon + 1);
    return true;
}

EFX::Node* findTrackNode(EFX::Track& track, const std::string& path)
{
    EFX::Node* node = &track;
    size_t start = 0;
    while (node && start < path.size()) {
        const size_t slash = path.find('/', start);
        const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        start = slash == std::string::npos ? path.size() : slash + 1;
        if (name.empty())
            continue;
        EFX::Node* next = nullptr;
        for (const Ref<Core::Node>& child : node->children()) {
            if (child->name() == name) {
                next = dynamic_cast<EFX::Node*>(child.get());
                break;
            }
        }
        node = next;
    }
    return node;
}

namespace {

// The variable the request names, read once more the way the player reads
// it: the package was read as data, and this compiles its expressions and
// starts its spectrum histories empty. Variables touch no display.
Ref<Core::Variable> playerCopyOf(const Core::QXCFormat& package, const SampleRequest& request)
{
    Ref<EFX::TrackResource> trackResource = refCast<EFX::TrackResource>(package.find("track.efx"));
    if (!trackResource || !trackResource->track)
        throw std::runtime_error("the package has no track (\"track.efx\")");
    EFX::Node* node = findTrackNode(*trackResource->track, request.path);
    if (!node)
        throw std::runtime_error("no node \"" + request.path + "\" in the track");
    Ref<Core::Variable> stored = node->getVariable(request.variable);
    if (!stored)
        throw std::runtime_error("node \"" + request.path + "\" has no variable \"" + request.variable + "\"");
    std::stringstream bytes;
    CreatorRegistry::instance().writeObject(bytes, stored.get());
    return CreatorRegistry::instance().readTyped<Core::Variable>(bytes);
}

double sampleCount(const SampleRequest& request)
{
    if (!(request.step > 0) || !std::isfinite(request.from) || !std::isfinite(request.to))
        throw std::runtime_error("the step must be positive and the times finite");
    // The step is a float: 0.05 is a little more than 0.05, and 16 / 0.05
    // comes out just under 320. A ten-thousandth of a step of slack keeps
    // the end point that the user asked for.
    const double count = std::floor((static_cast<double>(request.to) - request.from) / request.step + 1e-4) + 1;
    if (count > kMaxSamples)
        throw std::runtime_error("too many samples; use a larger step");
    return count;
}

// Spectrum-driven variables see the music at each time, as in the player.
Audio::PcmBuffer packageMusic(const Core::QXCFormat& package)
{
    if (Ref<Core::Resource> resource = Audio::findMusic(package.entries())) {
        try {
            return Audio::decodeMusic(resource->data(), resource->dataSize());
        } catch (const std::runtime_error&) {
            // Unreadable music: the player plays without it, and so do we.
        }
    }
    return Audio::PcmBuffer();
}

// The components of the variable at t; a text variable has none.
std::vector<float> componentsAt(Core::Variable& variable, float t)
{
    if (dynamic_cast<Core::IntegerVariable*>(&variable)) {
        Core::IntegerValue v;
        variable.evaluate(t, &v);
        return {static_cast<float>(v.value)};
    }
    if (dynamic_cast<Core::FloatVariable*>(&variable)) {
        Core::FloatValue v;
        variable.evaluate(t, &v);
        return {v.value};
    }
    if (dynamic_cast<Core::Vector2Variable*>(&variable)) {
        Core::Vector2Value v;
        variable.evaluate(t, &v);
        return {v.x, v.y};
    }
    if (dynamic_cast<Core::Vector3Variable*>(&variable)) {
        Core::Vector3Value v;
        variable.evaluate(t, &v);
        return {v.x, v.y, v.z};
    }
    if (dynamic_cast<Core::Vector4Variable*>(&variable)) {
        Core::Vector4Value v;
        variable.evaluate(t, &v);
        return {v.x, v.y, v.z, v.w};
    }
    return {};
}

// The band of the constant argument of an fft call starting at `open` (the
// '('), or -1 when the argument is not a plain number. fft rounds its
// argument to the nearest entry.
int constantBand(const std::string& source, size_t open)
{
    size_t at = source.find_first_not_of(' ', open + 1);
    const size_t digits = at == std::string::npos ? at : source.find_first_not_of("0123456789.", at);
    if (digits == std::string::npos || digits == at || digits - at > 8)
        return -1;
    const size_t close = source.find_first_not_of(' ', digits);
    if (close == std::string::npos || source[close] != ')')
        return -1;
    const double value = std::strtod(source.substr(at, digits - at).c_str(), nullptr);
    return static_cast<int>(std::floor(value + 0.5));
}

// The spectrum bands a function follows: a spectrum function's band, or
// each constant fft(N) of an expression, in order, without repeats.
std::vector<int> spectrumBands(Core::Function* function)
{
    if (auto* fft = dynamic_cast<Math::FFTFunction*>(function))
        return {fft->band};
    std::vector<int> bands;
    auto* expression = dynamic_cast<Core::SEL*>(function);
    if (!expression)
        return bands;
    const std::string& source = expression->source();
    for (size_t call = source.find("fft"); call != std::string::npos; call = source.find("fft", call + 3)) {
        const size_t open = source.find_first_not_of(' ', call + 3);
        if (open == std::string::npos || source[open] != '(')
            continue;
        const int band = constantBand(source, open);
        if (band >= 0 && std::find(bands.begin(), bands.end(), band) == bands.end())
            bands.push_back(band);
    }
    return bands;
}

// Per component: its envelope (null where there is none) and its function.
void attachments(Core::Variable& variable, size_t components, std::vector<const Math::Envelope*>& envelopes,
                 std::vector<Core::Function*>& functions)
{
    envelopes.assign(components, nullptr);
    functions.assign(components, nullptr);
    if (auto* scalar = dynamic_cast<Core::ScalarVariable*>(&variable)) {
        envelopes[0] = scalar->envelope();
        functions[0] = scalar->function();
        return;
    }
    auto fill = [&](auto* vector) {
        for (size_t c = 0; c < components; ++c) {
            envelopes[c] = vector->envelope() ? &vector->envelope()->component(static_cast<int>(c)) : nullptr;
            functions[c] = vector->function(static_cast<int>(c));
        }
    };
    if (auto* v2 = dynamic_cast<Core::Vector2Variable*>(&variable))
        fill(v2);
    else if (auto* v3 = dynamic_cast<Core::Vector3Variable*>(&variable))
        fill(v3);
    else if (auto* v4 = dynamic_cast<Core::Vector4Variable*>(&variable))
        fill(v4);
}

} // namespace

void sampleVariable(const Core::QXCFormat& package, const SampleRequest& request, std::ostream& out)
{
    Ref<Core::Variable> variable = playerCopyOf(package, request);
    const double count = sampleCount(request);
    const Audio::PcmBuffer music = packageMusic(package);
    for (double i = 0; i < count; ++i) {
        const float t = static_cast<float>(request.from + i * request.step);
        Audio::spectrumAt(music, t, spectrum);
        out << number(t) << ',' << valueAt(*variable, t) << '\n';
    }
}

SampledCurve sampleCurve(const Core::QXCFormat& package, const SampleRequest& request)
{
    Ref<Core::Variable> variable = playerCopyOf(package, request);
    const double count = sampleCount(request);
    SampledCurve curve;
    curve.label = request.path + ":" + request.variable;
    const size_t components = componentsAt(*variable, request.from).size();
    if (components == 0)
        throw std::runtime_error("variable \"" + request.variable + "\" holds text, which has no curve to plot");
    // That first evaluation may have pushed a spectrum history: start again.
    variable = playerCopyOf(package, request);
    curve.components = components == 1 ? std::vector<std::string>{"value"}
                                       : std::vector<std::string>{"x", "y", "z", "w"};
    curve.components.resize(components);
    curve.values.resize(components);
    const Audio::PcmBuffer music = packageMusic(package);
    for (double i = 0; i < count; ++i) {
        const float t = static_cast<float>(request.from + i * request.step);
        Audio::spectrumAt(music, t, spectrum);
        const std::vector<float> values = componentsAt(*variable, t);
        curve.times.push_back(t);
        for (size_t c = 0; c < components; ++c)
            curve.values[c].push_back(values[c]);
    }

    // Key values come from a copy of their own, so that evaluating them
    // leaves the sampled curve's spectrum histories alone.
    Ref<Core::Variable> keyVariable = playerCopyOf(package, request);
    std::vector<const Math::Envelope*> envelopes;
    std::vector<Core::Function*> functions;
    attachments(*keyVariable, components, envelopes, functions);
    curve.keys.resize(components);
    for (size_t c = 0; c < components; ++c) {
        curve.bands.push_back(spectrumBands(functions[c]));
        for (int k = 0; envelopes[c] && k < envelopes[c]->keyCount(); ++k) {
            const float t = envelopes[c]->key(k).time;
            if (!(t >= request.from && t <= request.to))
                continue;
            Audio::spectrumAt(music, t, spectrum);
            curve.keys[c].push_back({t, componentsAt(*keyVariable, t)[c]});
        }
    }
    return curve;
}
