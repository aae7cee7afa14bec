// Times unpack_disc_image against cp of the same image file, for a ~600 MB image made by xorriso
// from generated files, and prints the peak memory to show it does not grow with the image.
// Usage: bench_unpack [work folder] [image size in MB]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo/raw_image.h"
#include "res/discimage.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 5;

long peak_rss_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Writes `size` bytes of a cheap pseudo-random sequence through a fixed buffer.
void write_file(const fs::path& path, uint64_t size, uint64_t seed) {
    std::ofstream out(path, std::ios::binary);
    std::vector<uint64_t> buffer(1 << 17);
    while (size > 0) {
        for (uint64_t& w : buffer) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            w = seed;
        }
        auto n = static_cast<size_t>(std::min<uint64_t>(size, buffer.size() * 8));
        out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(n));
        size -= n;
    }
}

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Makes the image from generated files: a handful of large files, some middling and many small
// ones, as on the game's CD.
bool make_image(const fs::path& work, const fs::path& image, uint64_t total_mb) {
    fs::path src = work / "src";
    fs::create_directories(src);
    const uint64_t mb = 1 << 20;
    uint64_t big = total_mb * mb * 7 / 10 / 8;
    uint64_t middle = total_mb * mb * 25 / 100 / 30;
    char name[32];
    int seed = 1;
    for (int i = 0; i < 8; ++i) {
        std::snprintf(name, sizeof name, "BIG%d.SMK", i);
        write_file(src / name, big + static_cast<uint64_t>(i) * 4097, seed++);
    }
    for (int i = 0; i < 30; ++i) {
        std::snprintf(name, sizeof name, "MID%02d.IMG", i);
        write_file(src / name, middle + static_cast<uint64_t>(i) * 333, seed++);
    }
    for (int i = 0; i < 200; ++i) {
        std::snprintf(name, sizeof name, "S%03d.DAT", i);
        write_file(src / name, static_cast<uint64_t>(i) * 1031 % 200000, seed++);
    }
    write_file(src / "J8MENU.DAT", 5000, seed++);
    bool ok = run("xorriso -as mkisofs -quiet -V BENCH -o " + quoted(image) + " " + quoted(src) +
                  " 2>/dev/null");
    fs::remove_all(src);
    return ok;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Times {
    double ours = 1e30;
    double cp = 1e30;
    double cp_sync = 1e30;  // cp followed by a sync of the copy: a copy as durable as ours
};

// The best of a few rounds each, alternating, so neither side always gets the warmer cache.
Times measure(const fs::path& work, const fs::path& image) {
    Times best;
    fs::path cache = work / "cache";
    fs::path copy = work / "copy.img";
    for (int round = 0; round < kRounds; ++round) {
        fs::remove_all(cache);
        run("sync");
        auto start = std::chrono::steady_clock::now();
        if (auto err = z8::unpack_disc_image(image, cache)) {
            std::fprintf(stderr, "bench_unpack: %s\n", err->c_str());
            std::exit(1);
        }
        best.ours = std::min(best.ours, seconds_since(start));
        fs::remove_all(cache);

        fs::remove(copy);
        run("sync");
        start = std::chrono::steady_clock::now();
        if (!run("cp " + quoted(image) + " " + quoted(copy))) {
            std::fprintf(stderr, "bench_unpack: cp failed\n");
            std::exit(1);
        }
        best.cp = std::min(best.cp, seconds_since(start));
        fs::remove(copy);

        run("sync");
        start = std::chrono::steady_clock::now();
        if (!run("cp " + quoted(image) + " " + quoted(copy) + " && sync " + quoted(copy))) {
            std::fprintf(stderr, "bench_unpack: cp or sync failed\n");
            std::exit(1);
        }
        best.cp_sync = std::min(best.cp_sync, seconds_since(start));
        fs::remove(copy);
    }
    return best;
}

void report(const char* what, const fs::path& image, Times t) {
    double mb = static_cast<double>(fs::file_size(image)) / (1 << 20);
    std::printf(
        "%-16s %7.0f MB   unpack %6.2f s %7.0f MB/s   cp %6.2f s (ratio %.2f)   "
        "cp+sync %6.2f s (ratio %.2f)\n",
        what, mb, t.ours, mb / t.ours, t.cp, t.cp / t.ours, t.cp_sync, t.cp_sync / t.ours);
    std::printf("%-16s peak RSS so far: %ld KB\n", "", peak_rss_kb());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path work =
        argc > 1 ? fs::path(argv[1])
                 : fs::temp_directory_path() / ("z8-bench-unpack-" + std::to_string(getpid()));
    uint64_t total_mb = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 600;
    fs::create_directories(work);
    std::printf(
        "bench_unpack in %s (goal: the unpack at least as fast as cp followed by a sync of "
        "the copy, ratio >= 1.0)\n",
        work.string().c_str());

    // A small image first: the peak memory after it and after the large one should match.
    fs::path small = work / "small.iso";
    fs::path large = work / "large.iso";
    fs::path raw = work / "large.bin";
    if (!make_image(work, small, total_mb / 10) || !make_image(work, large, total_mb)) {
        std::fprintf(stderr, "bench_unpack: xorriso failed\n");
        return 1;
    }
    report("cooked, small", small, measure(work, small));
    report("cooked", large, measure(work, large));
    fs::remove(small);
    if (auto err = z8::demo::convert_to_raw_image(large, raw, z8::demo::RawMode::mode1)) {
        std::fprintf(stderr, "bench_unpack: %s\n", err->c_str());
        return 1;
    }
    fs::remove(large);
    report("raw mode 1", raw, measure(work, raw));
    fs::remove_all(work);
    return 0;
}
