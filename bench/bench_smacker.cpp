// Decoding the video of a 640x480 Smacker movie: our decoder (smk_decode) against ffmpeg's on the
// same file, both timed the same way, as whole processes from start to exit: wall time, and the
// CPU time (user + system) the system accounts to the finished child. The two run in turn, so a
// drift of the machine's speed touches both; the medians and their ratios are printed (ffmpeg /
// ours: above 1 means we are faster). A one-frame movie measures each program's start-up, so the
// ratio of the decoding alone is printed too.
//   bench_smacker [frames] [rounds]   (smk_decode is looked for beside this program)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "demo/smk_patterns.h"
#include "demo/smk_writer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Times {
    double wall = 0, cpu = 0;  // seconds
};

// Starts `args` with stdout and stderr sent to /dev/null and waits for it; nothing when it could
// not start or did not exit with 0.
std::optional<Times> run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return std::nullopt;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return std::nullopt;
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return Times{std::chrono::duration<double>(end - start).count(),
                 seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Medians of `rounds` alternating runs of smk_decode and ffmpeg on `movie`.
struct Pair {
    Times ours, ffmpeg;
};
std::optional<Pair> measure(const fs::path& decoder, const std::vector<uint8_t>& movie,
                            const std::string& tag, int rounds) {
    const fs::path path =
        fs::temp_directory_path() / ("z8-bench-" + tag + "-" + std::to_string(getpid()) + ".smk");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()), static_cast<long>(movie.size()));
    const std::vector<std::string> ours = {decoder.string(), path.string()};
    // One decoder thread, the video stream only, nothing written: the work smk_decode does.
    const std::vector<std::string> ffmpeg = {
        "ffmpeg",      "-nostdin", "-v",  "error", "-threads", "1", "-i",
        path.string(), "-map",     "0:v", "-f",    "null",     "-"};
    std::vector<double> our_wall, our_cpu, ff_wall, ff_cpu;
    bool ok = run(ours) && run(ffmpeg);  // warm-up, and a check that both work
    for (int i = 0; ok && i < rounds; ++i) {
        const auto a = run(ours);
        const auto b = run(ffmpeg);
        ok = a && b;
        if (!ok) break;
        our_wall.push_back(a->wall);
        our_cpu.push_back(a->cpu);
        ff_wall.push_back(b->wall);
        ff_cpu.push_back(b->cpu);
    }
    fs::remove(path);
    if (!ok) return std::nullopt;
    return Pair{{median(our_wall), median(our_cpu)}, {median(ff_wall), median(ff_cpu)}};
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(2, std::atoi(argv[1])) : 300;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const fs::path decoder = fs::absolute(argv[0]).parent_path() / "smk_decode";

    z8::demo::SmkAudio audio;
    audio.samples = z8::demo::pattern_sound(1, 22050 * 2, 1);
    auto movie = [&](int count) {
        return z8::demo::write_smk({640, 480, 33, false},
                                   z8::demo::pattern_frames(7, 640, 480, count), &audio);
    };
    // A one-frame movie shows what starting each program costs; the long one adds the decoding.
    const auto start = measure(decoder, movie(1), "1", rounds);
    const auto whole = measure(decoder, movie(frames), "n", rounds);
    if (!start || !whole) {
        std::fprintf(stderr, "bench_smacker: %s or ffmpeg failed\n", decoder.c_str());
        return 1;
    }
    std::printf("640x480 movies, whole processes, median of %d runs each (ms, wall / cpu)\n",
                rounds);
    std::printf("  %-22s %9s %9s %9s %9s\n", "", "ours", "", "ffmpeg", "");
    auto row = [](const char* what, const Pair& p) {
        std::printf("  %-22s %9.1f %9.1f %9.1f %9.1f\n", what, p.ours.wall * 1000,
                    p.ours.cpu * 1000, p.ffmpeg.wall * 1000, p.ffmpeg.cpu * 1000);
    };
    row("1 frame (start-up)", *start);
    const std::string label = std::to_string(frames) + " frames";
    row(label.c_str(), *whole);
    std::printf("  ratio ffmpeg/ours, whole process: wall %.2f  cpu %.2f\n",
                whole->ffmpeg.wall / whole->ours.wall, whole->ffmpeg.cpu / whole->ours.cpu);
    std::printf("  ratio ffmpeg/ours, start-up taken off: wall %.2f  cpu %.2f\n",
                (whole->ffmpeg.wall - start->ffmpeg.wall) / (whole->ours.wall - start->ours.wall),
                (whole->ffmpeg.cpu - start->ffmpeg.cpu) / (whole->ours.cpu - start->ours.cpu));
    return 0;
}
