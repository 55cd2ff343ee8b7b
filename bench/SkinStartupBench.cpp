// The client's start-up with its skin: map its own file, locate and index the
// package, load and parse "config/cg.txt", decode "config/main1.png".
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "SyntheticSkin.h"
#include "base/PngDecoder.h"
#include "skin/SkinConfig.h"
#include "support/TestFiles.h"
#include "update/DownloadedBuild.h"
#include "tools/skinpack/ExecutableAppender.h"
#include "tools/skinpack/MessageCollector.h"
#include "tools/skinpack/PackageBuilder.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kConfigItem = "config/cg.txt";
constexpr const char* kBackground = "config/main1.png";

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Heap in use: the arena's chunks plus the large blocks malloc maps on its own.
std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The skin folder packed by skinpack's own code and appended to a copy of this
// program, as `skinpack build` and `skinpack append` would. Empty on failure.
std::string MakeSkinnedClient(const std::string& folder, const TempDir& dir, const std::string& name) {
    const std::string zip = dir.Path() + "/" + name + ".zip";
    const std::string client = dir.Path() + "/" + name + "-client";
    std::string error;
    if (!BuildPackage(folder, zip, error) || !AppendPackage("/proc/self/exe", zip, client, error)) {
        std::cerr << "skin_bench: " << name << ": " << error << "\n";
        return "";
    }
    return client;
}

// One start-up; phase times are added to the totals.
struct PhaseTimes {
    double openUs = 0, configUs = 0, decodeUs = 0;
};

bool StartUp(const std::string& client, const PictureDecoder& decoder, PhaseTimes& times) {
    MessageCollector messages;
    SkinConfig config(messages, decoder);
    const Clock::time_point start = Clock::now();
    if (!config.OpenPackage(client)) return false;
    const Clock::time_point opened = Clock::now();
    if (!config.LoadIni(kConfigItem) || !config.ParseConfig()) return false;
    const Clock::time_point parsed = Clock::now();
    Picture background;
    if (!config.LoadImage(kBackground, background)) return false;
    benchmark::DoNotOptimize(background.pixels.data());
    const Clock::time_point decoded = Clock::now();
    times.openUs += Microseconds(opened - start);
    times.configUs += Microseconds(parsed - opened);
    times.decodeUs += Microseconds(decoded - parsed);
    return true;
}

struct HeapFigures {
    std::size_t afterIndex = 0;  // once the package is located and indexed
    std::size_t peak = 0;        // largest of the samples between the steps
    std::uint64_t packageBytes = 0;
};

// The same steps once more, outside the timing, sampling the heap between them.
// LoadImage's two halves are taken apart so that the encoded and the decoded
// picture are both alive at the sample, as they are inside it.
HeapFigures SampleHeap(const std::string& client, const PictureDecoder& decoder) {
    HeapFigures figures;
    const std::size_t base = HeapInUse();
    const auto sample = [&] { figures.peak = std::max(figures.peak, HeapInUse() - std::min(base, HeapInUse())); };
    MessageCollector messages;
    SkinConfig config(messages, decoder);
    config.OpenPackage(client);
    sample();
    figures.afterIndex = figures.peak;
    figures.packageBytes = config.GetPackage().Length();
    config.LoadIni(kConfigItem);
    sample();
    config.ParseConfig();
    sample();
    std::vector<std::uint8_t> encoded;
    config.GetPackage().ReadItem(kBackground, encoded);
    sample();
    Picture background;
    decoder.Decode(encoded.data(), encoded.size(), background);
    sample();
    return figures;
}

// On a fresh thread: malloc counts the chunks cached for a thread's reuse as in
// use, so on a thread that has run the sequence before, its allocations would
// not show.
HeapFigures MeasureHeap(const std::string& client, const PictureDecoder& decoder) {
    HeapFigures figures;
    std::thread([&] { figures = SampleHeap(client, decoder); }).join();
    return figures;
}

void BenchStartUp(benchmark::State& state, const std::string& client) {
    const PngDecoder decoder;
    PhaseTimes times;
    for (auto _ : state) {
        if (!StartUp(client, decoder, times)) {
            state.SkipWithError("the skin did not load");
            return;
        }
    }
    const HeapFigures heap = MeasureHeap(client, decoder);
    state.counters["open_us"] = benchmark::Counter(times.openUs, benchmark::Counter::kAvgIterations);
    state.counters["ini_parse_us"] = benchmark::Counter(times.configUs, benchmark::Counter::kAvgIterations);
    state.counters["decode_us"] = benchmark::Counter(times.decodeUs, benchmark::Counter::kAvgIterations);
    state.counters["package_bytes"] = static_cast<double>(heap.packageBytes);
    state.counters["heap_after_index_bytes"] = static_cast<double>(heap.afterIndex);
    state.counters["heap_peak_bytes"] = static_cast<double>(heap.peak);
}

// The identity the package's own skin gives (empty when it does not load).
BuildIdentity RunningBuildOf(const std::vector<std::uint8_t>& contents, const PictureDecoder& decoder) {
    MessageCollector messages;
    SkinConfig skin(messages, decoder);
    if (!skin.OpenPackageBytes(contents.data(), contents.size()) || !skin.LoadIni(kConfigItem) ||
        !skin.ParseConfig()) {
        return BuildIdentity{};
    }
    return BuildIdentity::Of(skin);
}

// An update's check of a downloaded build: its package is opened from memory
// and every item inflated before the version is compared.
void BenchCheckDownloadedBuild(benchmark::State& state, const std::string& client) {
    const PngDecoder decoder;
    const Bytes file = ReadFileBytes(client);
    const std::vector<std::uint8_t> contents(file.begin(), file.end());
    // The running build is the same game at an older version: the check goes to the end.
    BuildIdentity running = RunningBuildOf(contents, decoder);
    running.version = "0.9";
    DownloadedBuild result = DownloadedBuild::Unreadable;
    for (auto _ : state) {
        result = CheckDownloadedBuild(contents, running, decoder);
        benchmark::DoNotOptimize(result);
    }
    state.counters["readable"] = result == DownloadedBuild::Unreadable ? 0 : 1;
    state.counters["package_bytes"] = static_cast<double>(file.size());
}

void RegisterDemoSkin(const TempDir& dir) {
    const std::string folder = std::string(PROJECT_SOURCE_DIR) + "/skins/demo";
    if (!fs::exists(folder + "/" + kConfigItem)) {
        std::cerr << "skin_bench: " << folder << " is missing; the demo skin is skipped\n";
        return;
    }
    const std::string client = MakeSkinnedClient(folder, dir, "demo");
    if (!client.empty()) benchmark::RegisterBenchmark("StartUp/demo_skin", BenchStartUp, client);
}

void RegisterSyntheticSkin(const TempDir& dir) {
    const std::string folder = dir.Path() + "/synthetic";
    WriteSyntheticSkin(folder, 150, 500 * 1024);
    const std::string client = MakeSkinnedClient(folder, dir, "synthetic");
    if (!client.empty()) benchmark::RegisterBenchmark("StartUp/synthetic_500KB_150_members", BenchStartUp, client);
}

// A package of many small members, as a downloaded build could carry: the
// directory's length, not the bytes, is what costs. The larger one holds more
// members than a package may (its row times the refusal). skinpack's appender
// refuses such a package, so it goes after a minimal ELF image here.
std::string MakeClientWithMembers(std::size_t members, const TempDir& dir, const std::string& name) {
    Bytes config = MinimalConfig();
    config.insert(config.find("\r\n") + 2, "version=1.0\r\n");
    std::vector<std::pair<std::string, Bytes>> items{{kConfigItem, config}};
    for (std::size_t n = 1; n < members; ++n) items.emplace_back("config/extra/" + std::to_string(n), "item");
    return dir.Write(name + "-client", MakeElf64(0x200) + MakeZip(items));
}

void RegisterManyMemberPackages(const TempDir& dir) {
    for (const std::size_t members : {std::size_t{4000}, std::size_t{20000}}) {
        const std::string name = std::to_string(members) + "_members";
        const std::string client = MakeClientWithMembers(members, dir, name);
        benchmark::RegisterBenchmark(("CheckDownloadedBuild/" + name).c_str(), BenchCheckDownloadedBuild, client)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const TempDir dir;  // the generated inputs, removed at the end
    RegisterDemoSkin(dir);
    RegisterSyntheticSkin(dir);
    RegisterManyMemberPackages(dir);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
