// Decoding the video of a 640x480 Smacker movie: ours against ffmpeg's decoder on the same file,
// in one run; prints the ratio (ffmpeg's time / ours, above 1 means we are faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "demo/smk_patterns.h"
#include "demo/smk_writer.h"
#include "res/smacker.h"

namespace {

constexpr int kFrames = 60;
std::vector<uint8_t> g_movie;
std::filesystem::path g_path;
double g_ours = std::numeric_limits<double>::max();
double g_ffmpeg = std::numeric_limits<double>::max();

void BM_SmackerVideo640x480(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto movie = z8::open_smacker(std::span<const uint8_t>(g_movie));
        int frames = 0;
        while (z8::decode_next_frame(*movie)) ++frames;
        benchmark::DoNotOptimize(movie->frame.data());
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        g_ours = std::min(g_ours, s);
        if (frames != kFrames) state.SkipWithError("movie did not decode whole");
    }
    state.counters["frames/s"] =
        benchmark::Counter(kFrames * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SmackerVideo640x480)->Unit(benchmark::kMillisecond);

// ffmpeg -benchmark reports the user time of its decoding (utime); one decoder thread.
void BM_FfmpegVideo640x480(benchmark::State& state) {
    const std::string command =
        "ffmpeg -nostdin -benchmark -threads 1 -i " + g_path.string() + " -map 0:v -f null - 2>&1";
    for (auto _ : state) {
        FILE* p = popen(command.c_str(), "r");
        if (!p) {
            state.SkipWithError("ffmpeg cannot be started");
            return;
        }
        char line[512];
        double utime = -1;
        while (std::fgets(line, sizeof line, p))
            if (const char* u = std::strstr(line, "utime=")) utime = std::atof(u + 6);
        pclose(p);
        if (utime <= 0) {
            state.SkipWithError("no ffmpeg benchmark line");
            return;
        }
        state.SetIterationTime(utime);
        g_ffmpeg = std::min(g_ffmpeg, utime);
    }
}
BENCHMARK(BM_FfmpegVideo640x480)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    z8::demo::SmkAudio audio;
    audio.samples = z8::demo::pattern_sound(1, 22050 * 2, 1);
    g_movie = z8::demo::write_smk({640, 480, 33, false},
                                  z8::demo::pattern_frames(7, 640, 480, kFrames), &audio);
    g_path = std::filesystem::temp_directory_path() / "z8-bench-640x480.smk";
    std::ofstream(g_path, std::ios::binary)
        .write(reinterpret_cast<const char*>(g_movie.data()), static_cast<long>(g_movie.size()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_ours < std::numeric_limits<double>::max() &&
        g_ffmpeg < std::numeric_limits<double>::max())
        std::printf(
            "best of each: ours %.2f ms, ffmpeg %.2f ms (user time), ratio ffmpeg/ours %.2f\n",
            g_ours * 1000, g_ffmpeg * 1000, g_ffmpeg / g_ours);
    std::filesystem::remove(g_path);
    return 0;
}
