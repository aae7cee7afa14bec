// Fuzzes the unpacking of a CD image end to end: the input is written as an image file, read
// through DiscImage (read_views, read_sectors, read_extent) and the parsers, then unpacked with
// unpack_disc_image into a cache folder that is emptied after each run. The seeds are whole
// images (cooked and raw), so -max_len must leave room for their 17 leading sectors.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "res/discimage.h"

namespace {

namespace fs = std::filesystem;

fs::path g_dir;

void remove_dir() {
    std::error_code ec;
    fs::remove_all(g_dir, ec);
}

void check(bool ok) {
    if (!ok) std::abort();
}

// Every name that parsing lets through must stay a plain name inside the cache folder.
void check_files(const std::vector<z8::DiscFile>& files) {
    const fs::path cache = "cache";
    for (const z8::DiscFile& f : files) {
        check(z8::is_safe_file_name(f.name));
        check((cache / f.name).parent_path() == cache);
    }
}

// The image as DiscImage reads it: views of the right sizes, and the directory the unpacking
// would see. The total length its files claim, or nothing.
std::optional<uint64_t> read_image(const fs::path& path, size_t size) {
    auto opened = z8::DiscImage::open(path);
    if (!std::holds_alternative<z8::DiscImage>(opened)) return std::nullopt;
    z8::DiscImage& image = std::get<z8::DiscImage>(opened);

    // Reads up to the end of the file give every sector's user data (at most kMaxReadSectors
    // a read); one sector more fails.
    const size_t sectors = size / (image.raw() ? z8::kRawSectorBytes : z8::kSectorBytes);
    for (size_t first : {size_t{0}, size_t{z8::kVolumeDescriptorSector}}) {
        if (first >= sectors) break;
        const size_t count = sectors - first;
        auto views = image.read_views(first, count);
        auto* v = std::get_if<std::span<const z8::Bytes>>(&views);
        check(v != nullptr);
        const size_t got = std::min(count, z8::DiscImage::kMaxReadSectors);
        size_t bytes = 0;
        for (z8::Bytes view : *v) bytes += view.size();
        check(bytes == got * z8::kSectorBytes && v->size() == (image.raw() ? got : 1));
        if (count < z8::DiscImage::kMaxReadSectors) {
            check(std::holds_alternative<std::string>(image.read_views(first, count + 1)));
        }
    }
    std::array<uint8_t, z8::kSectorBytes> descriptor{};
    if (image.read_sectors(z8::kVolumeDescriptorSector, 1, descriptor.data())) return std::nullopt;
    auto root = z8::parse_volume_descriptor(descriptor);
    if (!root || root->length > z8::kMaxRootDirectoryBytes) return std::nullopt;
    auto dir = z8::read_extent(image, root->sector, root->length);
    auto* bytes = std::get_if<std::vector<uint8_t>>(&dir);
    if (!bytes) return std::nullopt;
    check(bytes->size() == root->length);
    auto parsed = z8::parse_root_directory(*bytes);
    auto* files = std::get_if<std::vector<z8::DiscFile>>(&parsed);
    if (!files) return std::nullopt;
    check_files(*files);
    uint64_t total = 0;
    for (const z8::DiscFile& f : *files) {
        total += f.extent.length;
        // The start of each file, as the unpacking streams it.
        const uint32_t head = std::min<uint32_t>(f.extent.length, 3 * z8::kSectorBytes);
        auto data = z8::read_extent(image, f.extent.sector, head);
        if (auto* d = std::get_if<std::vector<uint8_t>>(&data)) check(d->size() == head);
    }
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Files go to memory when the system has a tmpfs for it: each run writes a whole cache.
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    g_dir = base / ("z8-fuzz-discimage-" + std::to_string(getpid()));
    fs::create_directories(g_dir);
    std::atexit(remove_dir);
    // The unpacking's progress lines, thousands a second, are not what is tested.
    std::cerr.rdbuf(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    z8::Bytes input(data, size);
    // The parsers on the bare input too: as a directory, as one sector.
    auto parsed = z8::parse_root_directory(input);
    if (auto* files = std::get_if<std::vector<z8::DiscFile>>(&parsed)) check_files(*files);
    auto user = z8::sector_user_data(input, z8::has_sync_pattern(input));
    check(user.empty() || user.size() == z8::kSectorBytes);

    const fs::path image = g_dir / "image", cache = g_dir / "cache";
    if (std::FILE* f = std::fopen(image.c_str(), "wb")) {
        const bool written = std::fwrite(data, 1, size, f) == size;
        check(std::fclose(f) == 0 && written);
    } else {
        std::abort();
    }
    const auto total = read_image(image, size);
    // Files that claim more bytes than the image holds share extents; the unpacking refuses
    // such an image, and before it did, one input could write gigabytes.
    if (total && *total <= size) {
        (void)z8::unpack_disc_image(image, cache);
        // Nothing is written beside the cache, and everything in it has a plain name.
        for (const auto& e : fs::directory_iterator(g_dir))
            check(e.path() == image || e.path() == cache);
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(cache, ec))
            check(e.is_regular_file() && z8::is_safe_file_name(e.path().filename().string()));
    }
    std::error_code ec;
    fs::remove_all(cache, ec);
    return 0;
}
