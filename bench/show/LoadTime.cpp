// Time from opening the example show's package to its first finished
// frame, against what cannot be avoided: inflating the package and
// decoding the pictures it holds. The ratio of the two is reported
// ("ratio"); loading should cost little more than that floor.
#include "ShowPlayer.h"
#include "core/CreatorRegistry.h"
#include "core/QXCFormat.h"
#include "efx/AllClasses.h"
#include "img/ImageRegistry.h"
#include "img/ImageResource.h"
#include <benchmark/benchmark.h>
#include <zlib.h>

namespace {

// The package's image resources, read as data (nothing decoded).
std::vector<Ref<Core::Resource>> imageResources()
{
    // The registry is filled for this read only and destroyed after it, so the player opened in
    // the benchmark loop does not find it left over.
    registerAllClasses();
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    // Data-only mode must be set before load() so that entries are read without being decoded.
    format->setDataOnly(true);
    format->load(ShowBench::exampleShow());
    std::vector<Ref<Core::Resource>> images;
    // Only entries whose resource is an Img::ImageResource are kept. The Refs keep those resources
    // alive after the format is gone.
    for (const Core::QXCFormat::Entry& entry : format->entries())
        if (dynamic_cast<Img::ImageResource*>(entry.resource.get()))
            images.push_back(entry.resource);
    CreatorRegistry::destroyInstance();
    return images;
}

// Inflates the whole package into memory; returns its size.
size_t inflatePackage()
{
    // gzopen also reads a file that is not compressed, so the floor is measured either way. A
    // package that cannot be opened reports 0 bytes.
    gzFile file = gzopen(ShowBench::exampleShow().c_str(), "rb");
    if (!file)
        return 0;
    // The buffer starts at 1 MiB and doubles whenever less than 64 KiB is free. For example, at
    // 1,000,000 bytes read only 48,576 are free, so it grows to 2 MiB before the next gzread.
    std::vector<char> bytes(1 << 20);
    size_t total = 0;
    for (;;) {
        if (bytes.size() - total < (1 << 16))
            bytes.resize(bytes.size() * 2);
        const int read = gzread(file, bytes.data() + total, unsigned(bytes.size() - total));
        // gzread returns 0 at the end and a negative value on error. Either way, the bytes counted
        // so far are returned.
        if (read <= 0)
            break;
        total += size_t(read);
    }
    gzclose(file);
    return total;
}

// Decodes every picture as the image resources do, without keeping them.
int decodeImages(const std::vector<Ref<Core::Resource>>& images)
{
    int decoded = 0;
    for (const Ref<Core::Resource>& resource : images) {
        // A resource missing either property, or having one of another type, is skipped and not
        // counted.
        auto* type = dynamic_cast<Core::StringProperty*>(resource->find("Type").get());
        auto* format = dynamic_cast<Core::IntegerProperty*>(resource->find("Format").get());
        if (!type || !format)
            continue;
        // The first loader that accepts the resource's name decodes it. If no loader accepts the
        // name, nothing is decoded or counted.
        for (const auto& loader : Img::ImageRegistry::instance().loaders()) {
            if (!loader->canLoad(resource->name()))
                continue;
            // "1D" and "3D" pick their loaders, and any other Type is decoded as 2D.
            Ref<Img::Image> image = type->value == "1D"   ? loader->load1D(*resource, format->value)
                                    : type->value == "3D" ? loader->load3D(*resource, format->value)
                                                          : loader->load2D(*resource, format->value);
            // A null image is not counted, but the search still stops at the first accepting
            // loader.
            decoded += image ? 1 : 0;
            break;
        }
    }
    return decoded;
}

void ShowLoadToFirstFrame(benchmark::State& state)
{
    if (!ShowBench::exampleShowExists()) {
        state.SkipWithError("the example show is not built");
        return;
    }
    // The resources are read once, outside the loop, so none of the timed or floor figures include
    // reading them.
    const std::vector<Ref<Core::Resource>> images = imageResources();
    double load = 0, firstFrame = 0, inflate = 0, decode = 0;
    size_t packageBytes = 0;
    int decoded = 0;
    for (auto _ : state) {
        ShowBench::ShowPlayer player;
        try {
            player.open();
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            return;
        }
        // The load itself is timed inside open() by the overridden load(). Here only the first
        // frame is timed.
        double started = ShowBench::now();
        player.frame();
        const double frame = ShowBench::secondsSince(started);
        player.close();

        started = ShowBench::now();
        packageBytes = inflatePackage();
        const double inflated = ShowBench::secondsSince(started);
        started = ShowBench::now();
        decoded = decodeImages(images);
        const double pictures = ShowBench::secondsSince(started);
        // The image registry used for decoding is destroyed before the next iteration opens its
        // player.
        Img::ImageRegistry::destroyInstance();

        load += player.loadSeconds();
        firstFrame += frame;
        inflate += inflated;
        decode += pictures;
        // The reported time is load plus first frame only. Inflating and decoding only feed the
        // counters.
        state.SetIterationTime(player.loadSeconds() + frame);
    }
    const double n = double(state.iterations());
    state.counters["load_ms"] = 1000 * load / n;
    state.counters["first_frame_ms"] = 1000 * firstFrame / n;
    state.counters["inflate_ms"] = 1000 * inflate / n;
    state.counters["decode_ms"] = 1000 * decode / n;
    // The ratio uses the sums, so the iteration count cancels out. For example, load 400 + frame
    // 100 against inflate 150 + decode 100 gives 2.0.
    state.counters["ratio"] = (load + firstFrame) / (inflate + decode);
    state.counters["package_MB"] = double(packageBytes) / 1e6;
    state.counters["images"] = decoded;
}
// Manual time makes the benchmark report what SetIterationTime recorded, not the whole loop.
BENCHMARK(ShowLoadToFirstFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
