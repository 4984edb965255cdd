// Package write and read speed: many small resources, plain and gzip.
#include "anim/CoreClasses.h"
#include "core/GzStream.h"
#include "core/QXCFormat.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <zlib.h>

namespace {

// Entry i gets two properties and 256 + (i % 7) x 64 bytes, so sizes cycle from 256 to 640; i = 10
// gives 448 bytes.
Ref<Core::QXCFormat> generatedPackage(int resources)
{
    Ref<Core::QXCFormat> format(new Core::QXCFormat);
    for (int i = 0; i < resources; ++i) {
        Ref<Core::Resource> resource(new Core::Resource);
        resource->setName("resource-" + std::to_string(i) + ".bin");
        resource->add(Ref<Core::Property>(new Core::IntegerProperty("Flags", i)));
        resource->add(Ref<Core::Property>(new Core::StringProperty("Alias", "alias-" + std::to_string(i))));
        std::vector<uint8_t> data(256 + (i % 7) * 64);
        for (size_t b = 0; b < data.size(); ++b)
            data[b] = static_cast<uint8_t>(b * 31 + i);
        resource->setData(std::move(data));
        format->add(resource);
    }
    return format;
}

std::string packageBytes(int resources)
{
    std::ostringstream out;
    generatedPackage(resources)->write(out);
    return out.str();
}

// Registration runs only while "Resource" has no creator, so benchmarks that each call this
// register the core classes once.
void ensureRegistered()
{
    if (!CreatorRegistry::instance().findCreator("Resource"))
        Core::registerCoreClasses();
}

void BM_WritePackage(benchmark::State& state)
{
    ensureRegistered();
    Ref<Core::QXCFormat> format = generatedPackage(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        // A fresh stream each iteration times a full write from empty; bytes keeps the last size
        // for the rate.
        std::ostringstream out;
        format->write(out);
        bytes = out.str().size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_ReadPlainPackage(benchmark::State& state)
{
    ensureRegistered();
    const std::string bytes = packageBytes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::istringstream in(bytes);
        Ref<Core::QXCFormat> format(new Core::QXCFormat);
        format->read(in);
        benchmark::DoNotOptimize(format->entries().size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_ReadGzipPackage(benchmark::State& state)
{
    ensureRegistered();
    const std::string bytes = packageBytes(static_cast<int>(state.range(0)));
    // mkstemp fills in the Xs and creates the file; the descriptor is closed at once because
    // gzopen reopens the path by name.
    char path[] = "/tmp/zorvo-bench-XXXXXX";
    const int fd = mkstemp(path);
    close(fd);
    gzFile file = gzopen(path, "wb");
    // The gzip file is written once before the loop, so each iteration times decompression plus
    // parsing.
    gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(file);
    for (auto _ : state) {
        Core::gzifstream in(path);
        Ref<Core::QXCFormat> format(new Core::QXCFormat);
        format->read(in);
        benchmark::DoNotOptimize(format->entries().size());
    }
    // The temporary file is removed only after the loop finishes.
    std::remove(path);
    // Uncompressed bytes are counted, so this rate compares directly with the plain read.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

} // namespace

// Each benchmark runs with 1,000 resources.
BENCHMARK(BM_WritePackage)->Arg(1000);
BENCHMARK(BM_ReadPlainPackage)->Arg(1000);
BENCHMARK(BM_ReadGzipPackage)->Arg(1000);
