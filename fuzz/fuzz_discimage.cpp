// Fuzzes the CD image parsers: sector formats, the volume descriptor and the root directory.
// The first byte picks what the rest is: a whole image, a root directory, or one sector.
#include <cstdlib>
#include <filesystem>

#include "res/discimage.h"

namespace {

// Every name that parsing lets through must stay a plain name inside the cache folder.
void check_files(const std::vector<z8::DiscFile>& files) {
    const std::filesystem::path cache = "cache";
    for (const z8::DiscFile& f : files) {
        if (!z8::is_safe_file_name(f.name)) std::abort();
        if ((cache / f.name).parent_path() != cache) std::abort();
    }
}

void parse_directory(z8::Bytes dir) {
    auto parsed = z8::parse_root_directory(dir);
    if (auto* files = std::get_if<std::vector<z8::DiscFile>>(&parsed)) check_files(*files);
}

// An image whose sector 16 onwards is the fuzz input (the first 16 sectors are zeros, so small
// inputs reach the descriptor), read the way the unpacking reads the file.
void parse_image(z8::Bytes input, bool raw) {
    const size_t sector_bytes = raw ? z8::kRawSectorBytes : z8::kSectorBytes;
    std::vector<uint8_t> image(z8::kVolumeDescriptorSector * sector_bytes, 0);
    image.insert(image.end(), input.begin(), input.end());
    auto user_data = [&](uint64_t n) -> std::optional<z8::Bytes> {
        if (n >= image.size() / sector_bytes) return std::nullopt;
        z8::Bytes data = z8::sector_user_data(
            z8::Bytes(image).subspan(static_cast<size_t>(n) * sector_bytes, sector_bytes), raw);
        static const std::vector<uint8_t> kZeros(z8::kSectorBytes, 0);
        return data.empty() ? z8::Bytes(kZeros) : data;
    };
    auto pvd = user_data(z8::kVolumeDescriptorSector);
    if (!pvd) return;
    auto root = z8::parse_volume_descriptor(*pvd);
    if (!root || root->length > z8::kMaxRootDirectoryBytes) return;
    std::vector<uint8_t> dir;
    for (uint64_t n = root->sector; dir.size() < root->length; ++n) {
        auto data = user_data(n);
        if (!data) return;
        size_t take = std::min<size_t>(z8::kSectorBytes, root->length - dir.size());
        dir.insert(dir.end(), data->begin(), data->begin() + static_cast<std::ptrdiff_t>(take));
    }
    parse_directory(dir);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    z8::Bytes rest(data + 1, size - 1);
    switch (data[0] % 4) {
        case 0:
        case 1:
            parse_image(rest, data[0] % 4 == 1);
            break;
        case 2:
            parse_directory(rest);
            break;
        default: {
            auto user = z8::sector_user_data(rest, z8::has_sync_pattern(rest));
            if (!user.empty() && user.size() != z8::kSectorBytes) std::abort();
            (void)z8::parse_volume_descriptor(user.empty() ? rest : user);
            (void)z8::file_name_from_identifier(rest);
            break;
        }
    }
    return 0;
}
