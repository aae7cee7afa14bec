// The sound system of the game thread: the SDL output device, the voice operations, the sample
// cache with WAV loading and conversion, and the menus' music and speech helpers.
#include "xvga/sound.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "platform/log.h"
#include "platform/single.h"
#include "platform/sys.h"
#include "res/archive.h"
#include "res/bytes.h"

namespace z8 {

namespace {

struct CacheEntry {
    std::string name;
    std::shared_ptr<const Sample> sample;
    int32_t source_freq = 0;
};

// Where the game thread's pacing of the voices stands: the game clock's time when it took over
// (or the output was held or the clock went back), and the frames mixed since.
struct GamePace {
    const Clock* clock = nullptr;  // none: the audio device paces the voices
    uint32_t since_ms = 0;
    uint64_t frames = 0;
};

struct SoundSystem {
    std::shared_ptr<SdlHandle> sdl;  // keeps SDL up while the device is open
    SDL_AudioDeviceID device = 0;
    std::unique_ptr<Mixer> mixer;  // the callback holds its address
    std::vector<CacheEntry> cache;
    std::shared_ptr<const RcsArchive> archive;
    int output_freq = kOutputRate;
    bool paused = false;
    GamePace pace;
    std::vector<int16_t> discarded;  // the game-paced mix nobody hears, one device buffer
};

struct SoundSlot {
    std::unique_ptr<SoundSystem> system;
};

// The game thread's side; the audio thread reaches only the mixer, through its own lock.
Single<SoundSlot>& sound_slot() {
    static Single<SoundSlot> slot;
    return slot;
}

constexpr int kMinSourceRate = 1000;
constexpr int kMaxSourceRate = 384000;

void audio_callback(void* user, Uint8* stream, int length) {
    mix_device(*static_cast<Mixer*>(user), reinterpret_cast<int16_t*>(stream),
               static_cast<size_t>(length) / 2);
}

// Moves the voices on by the game clock's time since the last call when a clock other than the
// system's is installed, and hands them (back) to the device otherwise. Called with the slot
// locked, before every operation, so what it reports and changes happens at the game's time.
// Reads the clock without stepping it: sound calls must not make the program's time pass.
void follow_game_clock(SoundSystem& s) {
    Mixer& m = *s.mixer;
    if (system_clock_in_use()) {
        if (s.pace.clock) {
            s.pace = GamePace{};
            std::lock_guard<std::mutex> hold(m.lock);
            m.paced_by_game = false;
        }
        return;
    }
    const Clock& clock = game_clock();
    const uint32_t now = clock.peek_ms();
    // A new clock, one set back (a test starting over), or a held output: start counting anew.
    if (s.pace.clock != &clock || now < s.pace.since_ms || s.paused) {
        if (!s.pace.clock) {
            std::lock_guard<std::mutex> hold(m.lock);
            m.paced_by_game = true;
        }
        s.pace = GamePace{&clock, now, 0};
        return;
    }
    const uint64_t due = uint64_t{now - s.pace.since_ms} * kOutputRate / 1000;
    uint64_t left = due - s.pace.frames;
    s.pace.frames = due;
    if (left == 0) return;
    {
        std::lock_guard<std::mutex> hold(m.lock);
        const bool any = std::any_of(m.voices.begin(), m.voices.begin() + m.voice_count,
                                     [](const Voice& v) { return v.playing && v.sample; });
        if (!any) return;
    }
    s.discarded.resize(2 * size_t{kOutputFrames});
    while (left > 0) {
        const auto frames = static_cast<size_t>(std::min<uint64_t>(left, kOutputFrames));
        mix_voices(m, s.discarded.data(), 2 * frames);
        left -= frames;
    }
}

void empty_voices(Mixer& m, int voice_count, std::vector<std::shared_ptr<const Sample>>& dropped) {
    for (Voice& v : m.voices) {
        if (v.sample) dropped.push_back(std::move(v.sample));
        v = Voice{};
    }
    m.voice_count = std::clamp(voice_count, 0, kVoiceCount);
}

// Converts PCM of any SDL format to the output format. Silence is appended so that the
// resampler delivers the end of the sound; what it makes of the silence is cut off again.
std::shared_ptr<const Sample> convert(std::string_view name, const uint8_t* data, size_t bytes,
                                      SDL_AudioFormat format, int channels, int rate) {
    const size_t frame = SDL_AUDIO_BITSIZE(format) / 8 * static_cast<size_t>(std::max(channels, 0));
    // Beyond these rates SDL's resampler fails, or the output grows far beyond the input.
    if (frame == 0 || rate < kMinSourceRate || rate > kMaxSourceRate) return nullptr;
    const uint64_t expected =
        static_cast<uint64_t>(bytes / frame) * kOutputRate / static_cast<uint64_t>(rate);
    if (expected > kMaxSampleFrames) {
        log_line("sound: " + std::string(name) + " too long");
        return nullptr;
    }
    std::vector<uint8_t> input(data, data + bytes);
    input.resize(bytes + 4096 * frame, format == AUDIO_U8 ? 128 : 0);
    SDL_AudioStream* stream = SDL_NewAudioStream(format, static_cast<Uint8>(channels), rate,
                                                 AUDIO_S16SYS, 2, kOutputRate);
    if (!stream) return nullptr;
    auto sample = std::make_shared<Sample>();
    if (SDL_AudioStreamPut(stream, input.data(), static_cast<int>(input.size())) == 0 &&
        SDL_AudioStreamFlush(stream) == 0) {
        sample->values.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)) / 2);
        const int got = SDL_AudioStreamGet(stream, sample->values.data(),
                                           static_cast<int>(sample->values.size() * 2));
        sample->values.resize(got > 0 ? static_cast<size_t>(got) / 2 : 0);
    }
    SDL_FreeAudioStream(stream);
    if (sample->values.size() > expected * 2) sample->values.resize(expected * 2);
    return sample;
}

// A copy of a WAV file whose RIFF chunk sizes are cut to the bytes that are really there. SDL's
// loader allocates what a chunk header declares before it reads, so a damaged size could ask for
// gigabytes; a cut chunk loads as the truncated file it is.
std::vector<uint8_t> bounded_wav(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> f(bytes.begin(), bytes.end());
    size_t first = 0;  // SDL also takes a file that starts with "WAVE", without the RIFF header
    if (f.size() >= 12 && std::memcmp(f.data(), "RIFF", 4) == 0)
        first = 12;
    else if (f.size() >= 4 && std::memcmp(f.data(), "WAVE", 4) == 0)
        first = 4;
    else
        return f;
    auto clamp_size = [&](size_t at, size_t room) {
        const uint32_t declared = ByteCursor::get_u32(f, at + 4);
        const auto size = static_cast<uint32_t>(std::min<size_t>(declared, room));
        put_u32(&f[at + 4], size);
        return size_t{size};
    };
    if (first == 12) clamp_size(0, f.size() - 8);
    for (size_t at = first; at + 8 <= f.size();) {
        const size_t size = clamp_size(at, f.size() - at - 8);
        at += 8 + size + (size & 1);
    }
    return f;
}

// Step 3 of choosing a voice: the first free one, else the idle one of lowest priority.
int choose_voice(Mixer& m) {
    for (int v = 0; v < m.voice_count; ++v)
        if (!m.voices[v].sample) return v;
    int best = -1;
    for (int v = 0; v < m.voice_count; ++v) {
        if (m.voices[v].playing) continue;
        if (best < 0 || m.voices[v].priority < m.voices[best].priority) best = v;
    }
    return best;
}

// The cached sample of `name`, loading it on a miss; null (with the message) when that fails.
const CacheEntry* find_or_load(SoundSystem& s, std::string_view name) {
    for (const CacheEntry& e : s.cache)
        if (names_equal(e.name, name)) return &e;
    if (s.cache.size() >= kSampleCacheSize) return nullptr;
    const auto bytes = s.archive ? s.archive->get(name) : std::nullopt;
    if (!bytes) {
        log_line("sound: " + std::string(name) + " not found");
        return nullptr;
    }
    const std::vector<uint8_t> file = bounded_wav(*bytes);
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    SDL_AudioSpec wav{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &wav, &buffer, &length)) {
        log_line("sound: " + std::string(name) + ": " + SDL_GetError());
        return nullptr;
    }
    auto sample = convert(name, buffer, length, wav.format, wav.channels, wav.freq);
    SDL_FreeWAV(buffer);
    if (!sample) return nullptr;
    s.cache.push_back({std::string(name), std::move(sample), wav.freq});
    return &s.cache.back();
}

bool valid(const SoundSystem& s, int handle) {
    return handle >= 0 && handle < s.mixer->voice_count;
}

// Runs `f(voice)` under the mixer lock for a valid handle of a running system.
template <typename F>
void with_voice(int handle, F f) {
    auto slot = sound_slot().lock();
    if (!slot->system || !valid(*slot->system, handle)) return;
    follow_game_clock(*slot->system);
    std::lock_guard<std::mutex> hold(slot->system->mixer->lock);
    f(slot->system->mixer->voices[handle]);
}

}  // namespace

std::optional<std::string> init_sound(int voice_count, std::shared_ptr<const RcsArchive> archive) {
    shutdown_sound();
    auto s = std::make_unique<SoundSystem>();
    s->sdl = sdl_handle();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::string(SDL_GetError());
    s->mixer = std::make_unique<Mixer>();
    s->mixer->voice_count = std::clamp(voice_count, 0, kVoiceCount);
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kOutputFrames;
    want.callback = audio_callback;
    want.userdata = s->mixer.get();
    SDL_AudioSpec have{};
    s->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (s->device == 0) {
        std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return error;
    }
    s->archive = std::move(archive);
    SDL_PauseAudioDevice(s->device, 0);
    sound_slot().lock()->system = std::move(s);
    return std::nullopt;
}

void shutdown_sound() {
    std::unique_ptr<SoundSystem> s = std::move(sound_slot().lock()->system);
    if (!s) return;
    SDL_CloseAudioDevice(s->device);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool sound_running() {
    return sound_slot().lock()->system != nullptr;
}

void reset_sound(int voice_count, std::shared_ptr<const RcsArchive> archive) {
    std::vector<std::shared_ptr<const Sample>> dropped;  // freed after the lock is released
    auto slot = sound_slot().lock();
    SoundSystem* s = slot->system.get();
    if (!s) return;
    follow_game_clock(*s);
    {
        std::lock_guard<std::mutex> hold(s->mixer->lock);
        empty_voices(*s->mixer, voice_count, dropped);
    }
    s->cache.clear();
    s->archive = std::move(archive);
}

void set_master_volume(int32_t volume) {
    auto slot = sound_slot().lock();
    SoundSystem* s = slot->system.get();
    if (!s) return;
    follow_game_clock(*s);
    std::lock_guard<std::mutex> hold(s->mixer->lock);
    s->mixer->master = std::clamp(volume, -10000, 0);
}

int play_sound(std::string_view name, int flags, bool set_volume, int32_t volume, bool start) {
    std::shared_ptr<const Sample> dropped;
    auto slot = sound_slot().lock();
    SoundSystem* s = slot->system.get();
    if (!s) return -1;
    follow_game_clock(*s);
    Mixer& m = *s->mixer;
    int chosen = -1;
    {
        std::lock_guard<std::mutex> hold(m.lock);
        for (int v = 0; v < m.voice_count && chosen < 0; ++v) {
            if (!m.voices[v].sample || !names_equal(m.voices[v].name, name)) continue;
            if (!m.voices[v].playing) {
                chosen = v;
                break;
            }
            for (int w = v + 1; w < m.voice_count; ++w) {
                if (m.voices[w].sample && !m.voices[w].playing &&
                    names_equal(m.voices[w].name, name)) {
                    chosen = w;
                    break;
                }
            }
            break;
        }
    }
    if (chosen < 0) {
        const CacheEntry* entry = find_or_load(*s, name);
        if (!entry) return -1;
        std::lock_guard<std::mutex> hold(m.lock);
        chosen = choose_voice(m);
        if (chosen < 0) return -1;
        Voice& v = m.voices[chosen];
        dropped = std::move(v.sample);
        v = Voice{};
        v.name = std::string(name);
        v.sample = entry->sample;
        v.base_freq = entry->source_freq;
    }
    std::lock_guard<std::mutex> hold(m.lock);
    Voice& v = m.voices[chosen];
    v.priority = (flags & kSoundPin) ? kPinnedPriority : v.priority + 1;
    if (set_volume) v.volume = volume;
    v.position = 0;
    v.looping = (flags & kSoundLoop) != 0;
    v.playing = start;
    return chosen;
}

int play_sound_vol(std::string_view name, int32_t volume, int flags) {
    const int32_t clamped = volume >= 0 ? 0 : volume < -9999 ? -10000 : volume;
    return play_sound(name, flags, true, clamped, true);
}

int play_pcm(std::span<const int16_t> samples, int channels, int32_t rate, int32_t volume) {
    std::shared_ptr<const Sample> dropped;
    auto slot = sound_slot().lock();
    SoundSystem* s = slot->system.get();
    if (!s) return -1;
    follow_game_clock(*s);
    auto sample = convert("<pcm>", reinterpret_cast<const uint8_t*>(samples.data()),
                          samples.size_bytes(), AUDIO_S16SYS, channels, rate);
    if (!sample) return -1;
    Mixer& m = *s->mixer;
    std::lock_guard<std::mutex> hold(m.lock);
    const int chosen = choose_voice(m);
    if (chosen < 0) return -1;
    Voice& v = m.voices[chosen];
    dropped = std::move(v.sample);
    v = Voice{};
    v.name = "<pcm>";
    v.sample = std::move(sample);
    v.base_freq = rate;
    v.volume = volume;
    v.priority = kPinnedPriority;
    v.playing = true;
    return chosen;
}

bool is_sound_playing(int handle) {
    bool playing = false;
    with_voice(handle, [&](Voice& v) { playing = v.sample && v.playing; });
    return playing;
}

int32_t get_sound_volume(int handle) {
    int32_t volume = 0;
    with_voice(handle, [&](Voice& v) { volume = v.volume; });
    return volume;
}

int sound_voice_count() {
    auto slot = sound_slot().lock();
    if (!slot->system) return 0;
    std::lock_guard<std::mutex> hold(slot->system->mixer->lock);
    return slot->system->mixer->voice_count;
}

void restart_sound(int handle, bool loop) {
    with_voice(handle, [&](Voice& v) {
        if (!v.sample) return;
        v.position = 0;
        v.looping = loop;
        v.playing = true;
    });
}

void stop_sound(int handle) {
    with_voice(handle, [](Voice& v) {
        v.playing = false;
        v.position = 0;
    });
}

void stop_all_sounds() {
    auto slot = sound_slot().lock();
    if (!slot->system) return;
    follow_game_clock(*slot->system);
    std::lock_guard<std::mutex> hold(slot->system->mixer->lock);
    for (Voice& v : slot->system->mixer->voices) {
        v.playing = false;
        v.position = 0;
    }
}

void set_sound_volume(int handle, int32_t volume) {
    const int32_t stored = volume >= 0 ? 0 : volume < -9999 ? -10000 : volume;
    with_voice(handle, [&](Voice& v) { v.volume = stored; });
}

void set_sound_buffer_freq(int handle, int32_t frequency) {
    {
        auto slot = sound_slot().lock();
        if (!slot->system || !valid(*slot->system, handle)) return;
    }
    if (frequency < 100 || frequency > 100000) {
        log_line("set_sound_buffer_freq: attempt at setting buffer " + std::to_string(handle) +
                 " to " + std::to_string(frequency) + " Hz");
        return;
    }
    with_voice(handle, [&](Voice& v) { v.freq = frequency; });
}

void pause_sound(bool paused) {
    auto slot = sound_slot().lock();
    SoundSystem* s = slot->system.get();
    if (!s) return;
    follow_game_clock(*s);  // up to the moment of holding; held time is not caught up after
    s->paused = paused;
    SDL_PauseAudioDevice(s->device, paused ? 1 : 0);
}

void mix_sound(int16_t* out, size_t n) {
    auto slot = sound_slot().lock();
    if (slot->system)
        mix_voices(*slot->system->mixer, out, n);
    else
        std::fill(out, out + n, int16_t{0});
}

std::optional<Voice> sound_voice(int handle) {
    std::optional<Voice> copy;
    with_voice(handle, [&](Voice& v) { copy = v; });
    return copy;
}

size_t sound_cache_size() {
    auto slot = sound_slot().lock();
    return slot->system ? slot->system->cache.size() : 0;
}

int32_t menu_volume(int level) {
    return level * 500 - 2100;
}

namespace {

void play_menu_sound(const MenuSoundOptions& o, int& handle, std::string_view name, int flags,
                     int level) {
    if (o.no_sound_device) {
        handle = -1;
        return;
    }
    if (o.sound == 2) return;
    if (is_sound_playing(handle)) stop_sound(handle);
    handle = play_sound(name, flags, false, 0, true);
    apply_volume(o, handle, menu_volume(level));
}

}  // namespace

void play_music(const MenuSoundOptions& o, int& handle, std::string_view name) {
    play_menu_sound(o, handle, name, kSoundLoop, o.music_volume);
}

void play_speech(const MenuSoundOptions& o, int& handle, std::string_view name) {
    play_menu_sound(o, handle, name, 0, o.effects_volume);
}

bool apply_volume(const MenuSoundOptions& o, int& handle, int32_t volume) {
    if (handle >= 0 && handle < sound_voice_count()) {
        if (o.sound != 2) {
            set_sound_volume(handle, volume);
            return true;
        }
        if (is_sound_playing(handle)) stop_sound(handle);
    }
    handle = -1;
    return false;
}

}  // namespace z8
