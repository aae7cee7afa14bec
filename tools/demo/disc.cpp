// Assembles the demo disc and writes it as a folder laid out like the CD's root.
#include <fstream>
#include <stdexcept>

#include "demo/archive_writer.h"
#include "demo/demo.h"
#include "demo/race_data.h"

namespace z8::demo {
namespace {

void write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void write_pair(const std::filesystem::path& folder, const std::string& base,
                const ArchivePair& a) {
    write_bytes(folder / (base + ".IND"), a.index);
    write_bytes(folder / (base + ".IMG"), a.data);
}

}  // namespace

void write_demo_folder(const std::filesystem::path& folder) {
    DemoDisc disc;
    add_menu_pictures(disc);
    add_sounds(disc);
    add_movies(disc);
    add_race_data(disc);
    // The CD's own marker file; the unpacker uses it to tell a complete cache.
    const std::string marker = "Z8 Avire demo disc\r\n";
    disc.add_root("J8MENU.DAT", std::vector<uint8_t>(marker.begin(), marker.end()));

    std::filesystem::create_directories(folder);
    write_pair(folder, "J8MRCS", write_file_archive(disc.menu_files));
    write_pair(folder, "J8MRC", write_sprite_archive(disc.menu_sprites));
    if (!disc.race_files.empty()) write_pair(folder, "RCS", write_file_archive(disc.race_files));
    if (!disc.race_sprites.empty())
        write_pair(folder, "GAMESPR", write_sprite_archive(disc.race_sprites));
    for (const auto& f : disc.root) write_bytes(folder / f.name, f.data);
}

}  // namespace z8::demo
