/*
 * Times the player's start-up in stages. Each charge closes the span since the previous mark and
 * adds it to a named cost, so callers must call charge or mark at every step boundary.
 * chargeResource names the cost by the resource's concrete type. printAtFirstFrame writes the
 * package's read time, the costs in first-met order, the audio line and the total since
 * construction.
 */
#include "player/LoadReport.h"
#include "efx/TrackResource.h"
#include "img/ImageResource.h"
#include "rend/RendResources.h"
#include "sg/MeshResource.h"
#include "sg/SceneResource.h"
#include <algorithm>

namespace {

double secondsSince(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

template <class T>
bool is(const Core::Resource& resource)
{
    return dynamic_cast<const T*>(&resource) != nullptr;
}

} // namespace

LoadReport::LoadReport() : started_(Clock::now()), mark_(started_) {}

// The first matching test wins, so the program kinds are tested before Rend::RendResource. Any
// type that matches no test falls to the last kind.
std::string LoadReport::kindOf(const Core::Resource& resource)
{
    if (is<Img::ImageResource>(resource))
        return "decoding images";
    if (is<Rend::FontResource>(resource))
        return "rasterising fonts";
    if (is<Rend::GLSLResource>(resource) || is<Rend::VertexProgramResource>(resource) ||
        is<Rend::FragmentProgramResource>(resource))
        return "compiling programs";
    if (is<Rend::RendResource>(resource))
        return "renderer resources";
    if (is<SG::MeshResource>(resource))
        return "loading meshes";
    if (is<SG::SceneResource>(resource))
        return "reading scenes";
    if (is<EFX::TrackResource>(resource))
        return "reading the track";
    return "other resources (music, data)";
}

void LoadReport::charge(const std::string& what)
{
    const Clock::time_point now = Clock::now();
    // A linear search by name keeps the order in which kinds were first met. For example, charging
    // "decoding images" twice gives one entry with count 2 and both spans summed.
    auto found = std::find_if(costs_.begin(), costs_.end(), [&](const Cost& cost) { return cost.what == what; });
    if (found == costs_.end())
        found = costs_.insert(costs_.end(), Cost{what});
    ++found->count;
    found->seconds += std::chrono::duration<double>(now - mark_).count();
    // Moving the mark to the same instant that was measured lets consecutive charges split the
    // time with no overlap and no gap.
    mark_ = now;
}

void LoadReport::chargeResource(const Core::Resource& resource)
{
    charge(kindOf(resource));
}

void LoadReport::mark()
{
    mark_ = Clock::now();
}

void LoadReport::packageRead(const std::string& name, double seconds)
{
    package_ = name;
    packageSeconds_ = seconds;
}

void LoadReport::audio(const std::string& description)
{
    audio_ = description;
}

void LoadReport::printAtFirstFrame(std::FILE* out) const
{
    std::fprintf(out, "zorvo: read %s in %.1f ms\n", package_.c_str(), packageSeconds_ * 1000);
    for (const Cost& cost : costs_)
        std::fprintf(out, "zorvo:   %-30s %4d x %9.1f ms\n", cost.what.c_str(), cost.count, cost.seconds * 1000);
    std::fprintf(out, "zorvo: audio: %s\n", audio_.c_str());
    // Unlike the costs, this is measured from construction, not from the last mark.
    std::fprintf(out, "zorvo: first frame after %.1f ms\n", secondsSince(started_) * 1000);
}
