// mkseeds: writes a seed corpus for every fuzz target, made by the demo disc's writers, so that the
// fuzzers start from valid files and reach past the first checks of each reader.
//   mkseeds <folder>   (writes <folder>/fuzz_<name>/<seed>; existing seeds are overwritten)
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "demo/archive_writer.h"
#include "demo/demo.h"
#include "demo/iso_writer.h"
#include "demo/pcx_writer.h"
#include "demo/pictures.h"
#include "demo/race_data.h"
#include "demo/race_formats.h"
#include "demo/raw_image.h"
#include "demo/smk_patterns.h"
#include "demo/smk_writer.h"
#include "demo/wav_writer.h"
#include "menu/j8types.h"
#include "menu/mod.h"
#include "menu/slot.h"
#include "xvga/ini_text.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using z8::demo::NamedFile;

class Corpus {
  public:
    explicit Corpus(fs::path root) : root_(std::move(root)) {}
    void add(const std::string& target, const std::string& name, const Bytes& data) {
        const fs::path dir = root_ / target;
        fs::create_directories(dir);
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()),
                  static_cast<std::streamsize>(data.size()));
        if (!out) throw std::runtime_error("cannot write " + (dir / name).string());
        ++count_;
    }
    int count() const { return count_; }

  private:
    fs::path root_;
    int count_ = 0;
};

Bytes text_bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

z8::demo::Picture small_picture(uint16_t w, uint16_t h, int seed) {
    z8::demo::Picture p;
    p.width = w;
    p.height = h;
    p.palette = z8::demo::menu_palette();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)  // runs and single pixels, colours from the whole palette
            p.pixels.push_back(static_cast<uint8_t>(x < w / 2 ? seed * 31 : (x * y + seed) * 7));
    return p;
}

// Sound of `frames` values a channel: a falling sweep, so every value differs from the last.
std::vector<int16_t> sweep(size_t frames, int channels) {
    std::vector<int16_t> s;
    for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i)
        s.push_back(static_cast<int16_t>((i * i * 37) % 60000 - 30000));
    return s;
}

// The archive fuzzer's input: the index's length in two bytes, the index, the data file.
Bytes archive_input(const z8::demo::ArchivePair& a) {
    Bytes out{static_cast<uint8_t>(a.index.size()), static_cast<uint8_t>(a.index.size() >> 8)};
    out.insert(out.end(), a.index.begin(), a.index.end());
    out.insert(out.end(), a.data.begin(), a.data.end());
    return out;
}

void add_pictures_and_archives(Corpus& c) {
    const std::pair<uint16_t, uint16_t> sizes[] = {{1, 1}, {7, 5}, {32, 20}, {64, 48}};
    std::vector<NamedFile> files;
    int seed = 0;
    for (auto [w, h] : sizes) {
        Bytes pcx = z8::demo::write_pcx(small_picture(w, h, ++seed));
        c.add("fuzz_pcx", "pcx-" + std::to_string(w) + "x" + std::to_string(h), pcx);
        files.push_back({"P" + std::to_string(seed) + ".PCX", pcx});
    }
    files.push_back({"click.wav", z8::demo::write_wav(sweep(300, 1), 22050, 1)});
    files.push_back({"EMPTY.DAT", {}});
    c.add("fuzz_archive", "files", archive_input(z8::demo::write_file_archive(files)));

    // Sprites of the menus, the small ones (an index of 2-byte length holds 16383 of them).
    z8::demo::DemoDisc disc;
    z8::demo::add_menu_pictures(disc);
    std::vector<z8::demo::DemoSprite> sprites;
    for (const auto& s : disc.menu_sprites)
        if (sprites.size() < 6 && s.pixels.size() <= 4096) sprites.push_back(s);
    c.add("fuzz_archive", "sprites", archive_input(z8::demo::write_sprite_archive(sprites)));
    c.add("fuzz_archive", "one-sprite",
          archive_input(z8::demo::write_sprite_archive({sprites.front()})));
}

void add_images(Corpus& c) {
    std::vector<NamedFile> files = {
        {"J8MENU.DAT", text_bytes("Z8 Avire demo disc\r\n")},
        {"J8MRCS.IND", Bytes(50, 1)},
        {"EMPTY.DAT", {}},
        {"TWO.BIN", Bytes(2 * 2048 + 5, 0x5A)},  // more than one sector, the last one cut
    };
    const Bytes iso = z8::demo::build_iso_image(files, "Z8AVIRE");
    c.add("fuzz_discimage", "cooked.iso", iso);
    c.add("fuzz_discimage", "mode1.bin", z8::demo::make_raw_image(iso, z8::demo::RawMode::mode1));
    c.add("fuzz_discimage", "mode2.bin",
          z8::demo::make_raw_image(iso, z8::demo::RawMode::mode2_form1));
    // Many names: a root directory of more than one sector.
    std::vector<NamedFile> many;
    for (int i = 0; i < 70; ++i) many.push_back({"F" + std::to_string(i) + ".TXT", Bytes(3, 7)});
    c.add("fuzz_discimage", "many.iso", z8::demo::build_iso_image(many, "MANY"));
}

void add_movies(Corpus& c) {
    struct Case {
        int width, height, frames, channels, bits;
        bool compressed, ring;
    };
    static constexpr Case kCases[] = {
        {16, 16, 3, 0, 16, true, false}, {32, 24, 4, 1, 16, true, false},
        {24, 16, 3, 2, 8, true, true},   {20, 12, 2, 2, 16, false, false},
        {8, 8, 2, 1, 8, false, false},
    };
    uint32_t seed = 1;
    for (const Case& k : kCases) {
        z8::demo::SmkAudio audio;
        audio.channels = k.channels ? k.channels : 1;
        audio.bits = k.bits;
        audio.compressed = k.compressed;
        audio.rate = 11025;
        if (k.channels) audio.samples = z8::demo::pattern_sound(seed, 800, audio.channels);
        const Bytes movie =
            z8::demo::write_smk({k.width, k.height, 66, k.ring},
                                z8::demo::pattern_frames(seed, k.width, k.height, k.frames),
                                k.channels ? &audio : nullptr);
        c.add("fuzz_smacker", "movie" + std::to_string(seed++), movie);
    }
}

void add_sounds(Corpus& c) {
    struct Case {
        int rate, channels, bits;
        size_t frames;
    };
    static constexpr Case kCases[] = {
        {22050, 1, 16, 400}, {22050, 2, 16, 300}, {11025, 1, 8, 500},
        {44100, 2, 8, 600},  {8000, 1, 16, 1},    {48000, 2, 16, 0},
    };
    for (const Case& k : kCases) {
        c.add("fuzz_wav",
              std::to_string(k.rate) + "-" + std::to_string(k.channels) + "ch-" +
                  std::to_string(k.bits) + "bit-" + std::to_string(k.frames),
              z8::demo::write_wav(sweep(k.frames, k.channels), k.rate, k.channels, k.bits));
    }
}

// INFIO.INI as the game writes it, and a hand-edited one with comments and odd spacing.
void add_ini(Corpus& c) {
    std::string ini;
    const std::pair<const char*, const char*> keys[] = {
        {"GAME", "ETAPPE"},       {"GAME", "TIJD"},       {"GAME", "RACE_KLAAR"},
        {"CONTROL", "KEY_LINKS"}, {"CONTROL", "KEY_GAS"}, {"OPTION", "DETAIL"}};
    int32_t value = -3;
    for (auto [section, key] : keys) ini = z8::ini_set_value(ini, section, key, value += 7);
    c.add("fuzz_ini", "infio", text_bytes(ini));
    c.add("fuzz_ini", "edited",
          text_bytes("; comment\n[game]\n tijd = 0x1F \nETAPPE=-2\n\n[CONTROL]\r\nKEY_LINKS=37"));
}

// J8.INI and INFIO.INI together, split by a zero byte: the demo disc's pair, and a hand-edited
// pair with values outside every range.
void add_race_ini(Corpus& c) {
    auto pair = [](const std::string& j8, const std::string& infio) {
        Bytes b = text_bytes(j8);
        b.push_back(0);
        const Bytes rest = text_bytes(infio);
        b.insert(b.end(), rest.begin(), rest.end());
        return b;
    };
    const std::string infio =
        "[GAME]\nETAPPE=2\nGELD=1500\nPOSITIE=3\nRACER_1=1\nRACER_2=2\nRACER_3=6\n"
        "RACER_4=4\nRACER_5=5\n[CONTROL]\nBEDIENING=0\nKEY_LINKS=37\nKEY_RECHTS=39\n"
        "KEY_GAS=38\nKEY_REM=40\n[OPTION]\nGELUID=0\nVMUZIEK=3\nVEFFECT=4\nDASHBORD=1\n";
    c.add("fuzz_race_ini", "demo", pair(z8::demo::j8_ini_text(), infio));
    c.add("fuzz_race_ini", "edited",
          pair("[TWEAK]\nPOLICE0=99999\nCIVIL0=-5\nRACERHIGHSPEED=1e9\n[TRACK]\nSTART1="
               "2147483647\n[BONUS]\nTIME=-1\n",
               "[GAME]\nETAPPE=-7\nGELD=0\nPOSITIE=9\nRACER_1=1\n[OPTION]\nVEFFECT=32767\n"));
}

void add_saves(Corpus& c) {
    c.add("fuzz_saves", "options", z8::to_bytes(z8::kDefaultOptions));
    c.add("fuzz_saves", "controls", z8::to_bytes(z8::kDefaultControls));
    c.add("fuzz_saves", "scores", z8::to_bytes(z8::default_score_tables()));
    auto menu = z8::Menu::create();
    z8::create_player(*menu, 3, "Speler");
    menu->slots[3].stage_level = 2;
    menu->slots[3].time = {61, 122, 0, 0, 0, 0};
    c.add("fuzz_saves", "slots", z8::to_bytes(menu->slots));
}

// The race's readers: the demo stages' roads and scenery cut to their first slices and records
// (whole files are larger than a fuzzer's input), and the smaller models.
void add_race_files(Corpus& c) {
    const auto kinds = z8::demo::scenery_assets();
    const auto stages = z8::demo::stage_data(kinds);
    for (const auto& stage : stages) {
        for (size_t n : {size_t{2}, size_t{6}, size_t{40}}) {
            std::vector<z8::demo::RoadSlice> slices(
                stage.slices.begin(), stage.slices.begin() + std::min(n, stage.slices.size()));
            c.add("fuzz_road", stage.road_name + "-" + std::to_string(n),
                  z8::demo::write_road(slices));
        }
        std::vector<z8::demo::SceneryRecord> records(
            stage.scenery.begin(),
            stage.scenery.begin() + std::min<size_t>(40, stage.scenery.size()));
        c.add("fuzz_omp", stage.scenery_name, z8::demo::write_omp(records));
    }
    int added = 0;
    for (const auto& kind : kinds) {
        Bytes d3d = z8::demo::write_d3d(kind.model);
        if (d3d.size() > 16384 || added >= 8) continue;
        c.add("fuzz_d3d", kind.model_name, d3d);
        ++added;
    }
}

// A race over a road and car model: the 4-byte length of the road, the road, then the model. The
// demo's first stage cut to a little more than a race needs (91 chunks), with car models.
void add_race_drives(Corpus& c) {
    const auto kinds = z8::demo::scenery_assets();
    const auto stages = z8::demo::stage_data(kinds);
    const auto cars = z8::demo::car_models();
    const auto& slices = stages.front().slices;
    int added = 0;
    for (size_t n : {size_t{95}, size_t{140}}) {
        const Bytes road = z8::demo::write_road(
            {slices.begin(),
             slices.begin() + static_cast<std::ptrdiff_t>(std::min(n, slices.size()))});
        for (size_t m = 0; m < cars.size() && m < 4; m += 3) {
            const Bytes model = z8::demo::write_d3d(cars[m].second);
            Bytes input(4);
            for (int k = 0; k < 4; ++k) input[k] = static_cast<uint8_t>(road.size() >> (8 * k));
            input.insert(input.end(), road.begin(), road.end());
            input.insert(input.end(), model.begin(), model.end());
            if (input.size() > 65536) continue;
            c.add("fuzz_race_drive", "road" + std::to_string(n) + "-" + cars[m].first, input);
            ++added;
        }
    }
    if (added == 0) throw std::runtime_error("no race drive seed fits 64 KiB");
}

// GAMESPR as the sprite fuzzers take archives: the demo disc's dashboard sprites, every one cut
// to its top-left corner (the whole disc's are 2 MB), so the HUD finds each picture it draws.
void add_gamespr(Corpus& c) {
    std::vector<z8::demo::DemoSprite> sprites = z8::demo::dashboard_sprites();
    for (z8::demo::DemoSprite& s : sprites) {
        const uint16_t w = std::min<uint16_t>(s.width, 16), h = std::min<uint16_t>(s.height, 8);
        Bytes corner;
        for (uint16_t y = 0; y < h; ++y)
            for (uint16_t x = 0; x < w; ++x) corner.push_back(s.pixels[size_t{y} * s.width + x]);
        s.width = w;
        s.height = h;
        s.pixels = std::move(corner);
    }
    c.add("fuzz_gamespr", "gamespr", archive_input(z8::demo::write_sprite_archive(sprites)));
}

// Race recordings: a short race with every flag, and one steered by a wheel.
void add_recordings(Corpus& c) {
    c.add("fuzz_recording", "keys",
          text_bytes("z8avire race recording 1\nseed 4242\nstage 0\nautopilot fast\n90 -\n"
                     "120 a\n6 al\n3 ar5\n12 b\n1 ep\n1 c12hq\nend 00f1e2d3c4b5a697\n"));
    c.add("fuzz_recording", "wheel",
          text_bytes("z8avire race recording 1\r\nseed 7\r\nstage 5\r\n40 - w14\r\n"
                     "30 a w0\r\n30 a w28\r\n2 e\r\n"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkseeds <folder>\n");
        return 2;
    }
    try {
        Corpus corpus{fs::path(argv[1])};
        add_pictures_and_archives(corpus);
        add_images(corpus);
        add_movies(corpus);
        add_sounds(corpus);
        add_ini(corpus);
        add_saves(corpus);
        add_race_ini(corpus);
        add_race_files(corpus);
        add_recordings(corpus);
        add_race_drives(corpus);
        add_gamespr(corpus);
        std::printf("%d seeds written to %s\n", corpus.count(), argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkseeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
