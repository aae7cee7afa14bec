// The demo disc's sounds: clicks, music loops, engine, sirens and bumps synthesised here, and
// the Dutch speech spoken by espeak-ng when it is installed (a distinct tone otherwise).
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "demo/demo.h"
#include "demo/wav_writer.h"

namespace z8::demo {

namespace {

constexpr double kPi = 3.14159265358979;

struct Lcg {
    uint32_t state = 12345;
    double noise() {  // -1..1
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

using Wave = std::vector<double>;  // -1..1

std::vector<int16_t> to_pcm(const Wave& w, double level = 0.8) {
    std::vector<int16_t> out(w.size());
    for (size_t i = 0; i < w.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(w[i] * level, -1.0, 1.0) * 32767));
    return out;
}

// A tone with harmonics (0 = sine) and an attack/decay envelope.
void add_note(Wave& w, int rate, double start_s, double length_s, double hz, double level,
              int harmonics = 0, double decay = 3.0) {
    const auto from = static_cast<size_t>(start_s * rate);
    const auto count = static_cast<size_t>(length_s * rate);
    if (w.size() < from + count) w.resize(from + count, 0.0);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = std::sin(2 * kPi * hz * t);
        for (int h = 2; h <= harmonics + 1; ++h) v += std::sin(2 * kPi * hz * h * t) / h;
        const double env = std::min(1.0, t * 200) * std::exp(-decay * t);
        w[from + i] += v * env * level;
    }
}

double note_hz(int semitones_from_a4) {
    return 440.0 * std::pow(2.0, semitones_from_a4 / 12.0);
}

// A looping tune: a bass line and an arpeggio over four chords, `bars` bars at `bpm`.
Wave music(int rate, int root, int bpm, const std::array<int, 4>& chords, int style) {
    Wave w;
    const double beat = 60.0 / bpm;
    const int bars = 4;
    w.assign(static_cast<size_t>(bars * 4 * beat * rate), 0.0);
    for (int bar = 0; bar < bars; ++bar) {
        const int chord = root + chords[bar];
        for (int b = 0; b < 4; ++b) {
            const double t = (bar * 4 + b) * beat;
            add_note(w, rate, t, beat, note_hz(chord - 24 + (style == 2 && b % 2 ? 12 : 0)), 0.35,
                     3, 4.0);
            static constexpr int kArp[3][4] = {{0, 4, 7, 12}, {0, 7, 12, 7}, {12, 7, 4, 0}};
            for (int half = 0; half < 2; ++half) {
                const int step = (b * 2 + half) % 4;
                add_note(w, rate, t + half * beat / 2, beat / 2, note_hz(chord + kArp[style][step]),
                         0.2, style, 8.0);
            }
        }
    }
    // A whole number of bars, with the notes that ring past the end folded onto the start, so
    // that the loop runs on without a seam.
    const auto length = static_cast<size_t>(bars * 4 * beat * rate);
    for (size_t i = length; i < w.size(); ++i) w[i % length] += w[i];
    w.resize(length);
    return w;
}

// Scales a wave so that its loudest value is `peak`.
Wave normalised(Wave w, double peak) {
    double top = 0;
    for (double v : w) top = std::max(top, std::fabs(v));
    if (top > 0)
        for (double& v : w) v *= peak / top;
    return w;
}

// An engine loop: the firing frequency near `hz` with its harmonics up to `top_hz` (the race
// plays the player's engine up to three times faster, which must stay below the output's
// Nyquist frequency), every firing a little different in strength, and a rumble of filtered
// noise. All of it repeats exactly after `seconds`, so the loop has no seam.
Wave engine(int rate, double hz, double roughness, double seconds, double top_hz = 3000) {
    Lcg rng;
    const auto n = static_cast<size_t>(std::lround(seconds * rate));
    const int cycles = std::max(1, static_cast<int>(std::lround(hz * seconds)));
    const double cycle_len = static_cast<double>(n) / cycles;  // in samples
    std::vector<double> strength(static_cast<size_t>(cycles));
    for (double& a : strength) a = 1.0 + 0.3 * rng.noise();
    const int harmonics = std::max(1, static_cast<int>(top_hz * cycle_len / rate));
    std::vector<double> phase(static_cast<size_t>(harmonics));
    for (double& p : phase) p = kPi * rng.noise();
    // Noise low-passed around the loop twice, so that its end runs into its start.
    Wave white(n), rumble(n);
    for (double& v : white) v = rng.noise();
    double low = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < n; ++i) rumble[i] = low += (white[i] - low) * 0.08;
    Wave w(n);
    for (size_t i = 0; i < n; ++i) {
        const double at = static_cast<double>(i) / cycle_len;  // cycles so far
        const auto c = static_cast<size_t>(at);
        const double f = at - static_cast<double>(c);
        const double next = strength[(c + 1) % strength.size()];
        const double a = strength[c] + (next - strength[c]) * f * f * (3 - 2 * f);
        double v = 0;
        for (int h = 1; h <= harmonics; ++h)
            v += std::sin(2 * kPi * h * at + phase[static_cast<size_t>(h - 1)]) / std::pow(h, 0.8);
        w[i] = a * (v + roughness * 8 * rumble[i]);
    }
    return w;
}

Wave noise_burst(int rate, double seconds, double decay, double smooth, uint32_t seed) {
    Lcg rng{seed};
    Wave w(static_cast<size_t>(seconds * rate));
    double low = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        low += (rng.noise() - low) * smooth;  // one-pole low pass
        w[i] = low * 3 * std::exp(-decay * static_cast<double>(i) / rate);
    }
    return w;
}

Wave sweep(int rate, double seconds, double from_hz, double to_hz) {
    Wave w(static_cast<size_t>(seconds * rate));
    double phase = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = static_cast<double>(i) / w.size();
        phase += (from_hz + (to_hz - from_hz) * t) / rate;
        w[i] = std::sin(2 * kPi * phase) * std::sin(kPi * t);
    }
    return w;
}

// A two-tone siren (880 then 660 Hz, half a second each, gliding into each over 20 ms), its
// frequencies nudged so that the second ends on a whole cycle and the loop has no seam.
Wave siren(int rate) {
    const auto n = static_cast<size_t>(rate);
    std::vector<double> hz(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double glide = std::min((t < 0.5 ? t : t - 0.5) / 0.02, 1.0);
        const double high = t < 0.5 ? 880 : 660, low = t < 0.5 ? 660 : 880;
        hz[i] = low + (high - low) * glide;
    }
    double cycles = 0;
    for (double f : hz) cycles += f / rate;
    const double nudge = std::round(cycles) / cycles;
    Wave w(n);
    double at = 0;
    for (size_t i = 0; i < n; ++i) {
        const double p = 2 * kPi * at;
        w[i] = std::sin(p) + std::sin(3 * p) / 4 + std::sin(5 * p) / 9;
        at += hz[i] * nudge / rate;
    }
    return w;
}

// PCM samples of a WAV file from espeak-ng: the "data" chunk of 16-bit mono.
std::vector<int16_t> read_wav_data(const std::vector<uint8_t>& f) {
    size_t at = 12;
    while (at + 8 <= f.size()) {
        const uint32_t size = f[at + 4] | (f[at + 5] << 8) | (f[at + 6] << 16) |
                              (static_cast<uint32_t>(f[at + 7]) << 24);
        if (std::equal(f.begin() + at, f.begin() + at + 4, "data")) {
            const size_t n = std::min<size_t>(size, f.size() - at - 8) / 2;
            std::vector<int16_t> out(n);
            for (size_t i = 0; i < n; ++i)
                out[i] = static_cast<int16_t>(f[at + 8 + 2 * i] | (f[at + 9 + 2 * i] << 8));
            return out;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

bool have_espeak() {
    static const bool found = std::system("espeak-ng --version > /dev/null 2>&1") == 0;
    return found;
}

// Dutch speech at 22050 Hz, or a recognisable two-note tone (pitch from the text) without
// espeak-ng. Texts are our own constants without quotes.
std::vector<uint8_t> speech(const std::string& text) {
    static std::map<std::string, std::vector<uint8_t>> cache;
    if (auto it = cache.find(text); it != cache.end()) return it->second;
    std::vector<int16_t> pcm;
    if (have_espeak()) {
        const auto path = std::filesystem::temp_directory_path() /
                          ("z8demo-speech-" + std::to_string(::getpid()) + ".wav");
        const std::string command =
            "espeak-ng -v nl -s 150 -w '" + path.string() + "' '" + text + "' > /dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            std::ifstream in(path, std::ios::binary);
            pcm = read_wav_data(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
        }
        std::filesystem::remove(path);
    }
    if (pcm.empty()) {
        Wave w;
        const int pitch = static_cast<int>(std::hash<std::string>{}(text) % 12);
        add_note(w, 22050, 0.0, 0.25, note_hz(pitch), 0.6, 1, 2.0);
        add_note(w, 22050, 0.25, 0.35, note_hz(pitch + 5), 0.6, 1, 4.0);
        pcm = to_pcm(w);
    }
    return cache[text] = write_wav(pcm, 22050, 1);
}

std::vector<uint8_t> effect(const Wave& w, int rate, int bits = 16, double level = 0.8) {
    return write_wav(to_pcm(w, level), rate, 1, bits);
}

struct Tune {
    const char* name;
    int root, bpm;
    std::array<int, 4> chords;
    int style;
};

constexpr Tune kTunes[] = {
    {"speed.wav", 0, 150, {0, 5, 7, 5}, 0},   {"energy.wav", 2, 140, {0, -2, 5, 7}, 1},
    {"jammin.wav", -3, 120, {0, 3, 5, 3}, 2}, {"moody.wav", -5, 90, {0, -4, -2, -5}, 1},
    {"disco.wav", 4, 124, {0, 5, 0, 7}, 0},   {"speed2.wav", 7, 165, {0, 7, 5, 7}, 2},
    {"rock.wav", -7, 132, {0, 0, 5, 7}, 0},
};

struct Spoken {
    const char* name;
    const char* text;
};

constexpr Spoken kMenuSpeech[] = {
    {"algintro.wav", "Welkom bij Z8 Avire. Word lid van de J8 Racing Club!"},
    {"MNS_00.wav", "Kies een speler."},
    {"MNS_01.wav", "Vul je naam in."},
    {"MNS_02.wav", "Wil je deze speler verwijderen?"},
    {"MNS_03.wav", "Met deze knop kies je een speler."},
    {"MNS_04.wav", "Met deze knop verwijder je een speler."},
    {"MNS_05.wav", "Met deze knop stop je het spel."},
    {"MNS_06.wav", "Met deze knop ga je terug zonder iets te veranderen."},
    {"MM_00.wav", "Hier start je de race."},
    {"MM_01.wav", "Hier stel je de besturing in."},
    {"MM_02.wav", "Hier verander je de opties."},
    {"MM_03.wav", "Hier kies je een andere speler."},
    {"MM_04.wav", "Hier begin je het kampioenschap opnieuw."},
    {"MM_05.wav", "Hier bekijk je de beste tijden."},
    {"MM_06.wav", "Wil je de race onderbreken?"},
    {"MM_07.wav", "Wil je opnieuw beginnen?"},
    {"MC_00.wav", "Hier ga je terug."},
    {"MC_01.wav", "Hier stel je de toetsen in."},
    {"MC_02.wav", "Rijden met een stuur."},
    {"MC_03.wav", "Rijden met het toetsenbord."},
    {"MC_04.wav", "Rijden met een joypad."},
    {"MC_05.wav", "Kies een toets voor links."},
    {"MC_06.wav", "Kies een toets voor rechts."},
    {"MC_07.wav", "Kies een toets voor gas."},
    {"MC_08.wav", "Kies een toets voor de rem."},
    {"MC_09.wav", "Deze toets is al gekozen."},
    {"MC_10.wav", "De toetsen zijn ingesteld."},
    {"MO_00.wav", "Hier ga je terug."},
    {"MO_01.wav", "Hier zet je het geluid aan of uit."},
    {"MO_02.wav", "Hier kies je het beeld."},
    {"MO_03.wav", "Hier kies je de camera."},
    {"MO_04.wav", "Hier stel je de muziek en de effecten in."},
};

constexpr Spoken kRaceSpeech[] = {
    {"sp_b1.wav", "Extra tijd!"},         {"sp_b2.wav", "Brandstof!"},
    {"sp_b3.wav", "Extra geld!"},         {"sp_p5.wav", "Bekeurd door de politie!"},
    {"sp_p7.wav", "Je bent failliet!"},   {"sp_p8.wav", "De tijd is op!"},
    {"sp_p9.wav", "Je brandstof is op!"}, {"sp_r3.wav", "Je rijdt de verkeerde kant op!"},
};

}  // namespace

void add_sounds(DemoDisc& disc) {
    // Menus: clicks of three pitches, music loops (11025 Hz, 8 bits) and speech.
    auto click = [](double hz, double length) {
        Wave w;
        add_note(w, 22050, 0.0, length, hz, 0.9, 4, 40.0);
        return effect(w, 22050);
    };
    disc.add_menu_file("click1.wav", click(1200, 0.08));
    disc.add_menu_file("click2.wav", click(800, 0.12));
    disc.add_menu_file("click3.wav", click(2000, 0.05));
    std::map<std::string, std::vector<uint8_t>> tunes;
    for (const Tune& t : kTunes)
        tunes[t.name] = effect(music(11025, t.root, t.bpm, t.chords, t.style), 11025, 8);
    for (const Tune& t : kTunes) disc.add_menu_file(t.name, tunes[t.name]);
    for (const Spoken& s : kMenuSpeech) disc.add_menu_file(s.name, speech(s.text));

    // Race: the stage music, engines at 11025 Hz so that the race's frequencies fit, bumps.
    for (const char* name :
         {"speed.wav", "energy.wav", "jammin.wav", "moody.wav", "disco.wav", "rock.wav"})
        disc.add_race_file(name, tunes[name]);
    // The player's loops full, the other cars' quieter: several of those play at once, and the
    // ones beside the player on the grid start in the same tick and add up.
    auto loop = [](const Wave& w, double peak) {
        return effect(normalised(w, peak), 11025, 16, 1);
    };
    disc.add_race_file("motor.wav", loop(engine(11025, 40, 0.15, 1.0), 0.6));
    disc.add_race_file("motor1.wav", loop(engine(11025, 90, 0.1, 1.0), 0.8));
    disc.add_race_file("motor2.wav", loop(engine(11025, 70, 0.2, 1.0), 0.2));
    disc.add_race_file("truck01.wav", loop(engine(11025, 30, 0.3, 1.0), 0.25));
    disc.add_race_file("truck02.wav", loop(engine(11025, 35, 0.35, 1.0), 0.25));
    disc.add_race_file("truck06.wav", loop(engine(11025, 25, 0.4, 1.0), 0.25));
    // Knocks come in bursts (a car along the edge knocks every tick): moderate each one.
    auto knock = [](const Wave& w) { return effect(normalised(w, 0.35), 22050, 16, 1); };
    disc.add_race_file("sirene.wav", effect(normalised(siren(22050), 0.3), 22050, 16, 1));
    disc.add_race_file("gearup.wav", effect(sweep(22050, 0.25, 300, 700), 22050));
    disc.add_race_file("geardwn.wav", effect(sweep(22050, 0.25, 700, 300), 22050));
    disc.add_race_file("bump.wav", knock(noise_burst(22050, 0.2, 20, 0.5, 1)));
    disc.add_race_file("bump2.wav", knock(noise_burst(22050, 0.5, 8, 0.1, 2)));
    disc.add_race_file("bump3.wav", knock(noise_burst(22050, 0.3, 12, 0.25, 3)));
    Wave set, go, finish;
    add_note(set, 22050, 0.0, 0.3, 440, 0.8, 1, 2.0);
    add_note(go, 22050, 0.0, 0.6, 880, 0.8, 1, 1.0);
    for (int i = 0; i < 4; ++i)  // a rising fanfare
        add_note(finish, 22050, i * 0.15, i == 3 ? 0.8 : 0.2,
                 note_hz(3 + std::array{0, 4, 7, 12}[i]), 0.5, 3, 2.0);
    disc.add_race_file("set.wav", effect(set, 22050));
    disc.add_race_file("go.wav", effect(go, 22050));
    disc.add_race_file("finish.wav", effect(finish, 22050));
    for (const Spoken& s : kRaceSpeech) disc.add_race_file(s.name, speech(s.text));
}

}  // namespace z8::demo
