#include "tools/TrackSampler.h"
#include "core/Spectrum.h"
#include "efx/TrackResource.h"
#include "audio/MusicResource.h"
#include "audio/MusicDecoder.h"
#include "audio/SpectrumAnalyzer.h"
#include <cmath>
#include <cstdio>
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

void sampleVariable(const Core::QXCFormat& package, const SampleRequest& request, std::ostream& out)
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
    // The package was read as data; read this variable once more the way the
    // player does, so that its expressions are compiled and its spectrum
    // histories start empty. Variables touch no display.
    std::stringstream bytes;
    CreatorRegistry::instance().writeObject(bytes, stored.get());
    Ref<Core::Variable> variable = CreatorRegistry::instance().readTyped<Core::Variable>(bytes);
    if (!(request.step > 0) || !std::isfinite(request.from) || !std::isfinite(request.to))
        throw std::runtime_error("the step must be positive and the times finite");
    const double count = std::floor((static_cast<double>(request.to) - request.from) / request.step + 1e-6) + 1;
    if (count > kMaxSamples)
        throw std::runtime_error("too many samples; use a larger step");

    // Spectrum-driven variables see the music at each time, as in the player.
    Audio::PcmBuffer music;
    if (Ref<Core::Resource> resource = Audio::findMusic(package.entries())) {
        try {
            music = Audio::decodeMusic(resource->data(), resource->dataSize());
        } catch (const std::runtime_error&) {
            // Unreadable music: the player plays without it, and so do we.
        }
    }
    for (double i = 0; i < count; ++i) {
        const float t = static_cast<float>(request.from + i * request.step);
        Audio::spectrumAt(music, t, spectrum);
        out << number(t) << ',' << valueAt(*variable, t) << '\n';
    }
}
