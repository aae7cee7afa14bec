// The sound layer: one SDL audio output, 64 numbered voices ("buffers") mixed in the audio
// callback, and a cache of WAV samples loaded by name from an RCS archive. Volumes are hundredths
// of a decibel (0 full, -10000 silent); a voice handle is a voice number, -1 for none.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace z8 {

struct RcsArchive;

inline constexpr int kVoiceCount = 64;
inline constexpr size_t kSampleCacheSize = 64;
inline constexpr int kOutputRate = 22050;
inline constexpr int kOutputFrames = 1024;  // device buffer, in stereo frames
// Longest sound converted (in output frames: ten minutes); a longer one is refused with
// "sound: {name} too long", as a small low-rate file would otherwise take gigabytes.
inline constexpr uint64_t kMaxSampleFrames = uint64_t{600} * kOutputRate;
inline constexpr int32_t kPinnedPriority = 1000000;
inline constexpr int kSoundLoop = 1;  // play_sound flags
inline constexpr int kSoundPin = 4;

// A sound in the output format: interleaved stereo 16-bit values at 22050 Hz. Immutable once
// built; cache and voices share it (shared_ptr counts are atomic).
struct Sample {
    std::vector<int16_t> values;
    size_t frames() const { return values.size() / 2; }
};

struct Voice {
    std::string name;                      // "<pcm>" for movie sound
    std::shared_ptr<const Sample> sample;  // none: the voice is free
    double position = 0;                   // in frames of the sample
    int32_t base_freq = 0;                 // the sample's recorded rate
    int32_t freq = 0;                      // playback rate; 0 or less: recorded speed
    int32_t volume = 0;
    int32_t priority = 0;  // plays counted; kPinnedPriority for pinned voices
    bool playing = false;
    bool looping = false;
};

// Shared by the game thread and the audio thread; the callback holds `lock` for a whole buffer.
// Mixed output louder than this is turned down by the limiter (-1 dBFS).
inline constexpr int32_t kLimiterCeiling = 29204;

struct Mixer {
    std::mutex lock;
    std::array<Voice, kVoiceCount> voices;
    int voice_count = 0;     // only voices below this are mixed or handed out
    int32_t master = 0;      // gain of the whole mix, hundredths of a decibel
    float limiter_peak = 0;  // the limiter's envelope: the recent peak of the mix
    // Set while the game thread moves the voices by the game clock (a stepped clock): the audio
    // callback then plays silence and leaves them alone.
    bool paced_by_game = false;
};

// Adds every playing voice below voice_count into `out` (n values, stereo pairs), which is
// zeroed first, then applies the master gain and the limiter: a sum above the ceiling is
// turned down at once and the gain comes back over about a fifth of a second, so many voices
// at once (a crash in a race) never clip; below the ceiling the sum passes unchanged. Takes
// mixer.lock; allocates nothing. This is the audio callback's body.
void mix_voices(Mixer& mixer, int16_t* out, size_t n) noexcept;
// The audio callback's body: mix_voices, or silence while the mixer is paced_by_game.
void mix_device(Mixer& mixer, int16_t* out, size_t n) noexcept;

// ---- The sound system of the game thread (every operation is a no-op without it) ---------
//
// With the system's clock the audio device moves the voices on. With another clock installed (a
// stepped clock: J8_CLOCK=stepped, or a test's) every operation first mixes, and throws away, as
// much as the game clock moved since the last one, so a voice plays for as long in game time as
// it lasts and a wait for it passes with the program's other waits; the device hears silence.
// A held output (pause_sound) holds the voices in both cases.

// Opens the output and installs the sound system; the error text when that fails.
std::optional<std::string> init_sound(int voice_count, std::shared_ptr<const RcsArchive> archive);
void shutdown_sound();
// The gain of the whole mix (hundredths of a decibel, 0 or below): headroom for the race's many
// voices. Kept across reset_sound.
void set_master_volume(int32_t volume);
bool sound_running();
// Empties all voices and the sample cache, sets the voice count, replaces the archive.
void reset_sound(int voice_count, std::shared_ptr<const RcsArchive> archive);

// Finds or loads `name` and prepares a voice: flags kSoundLoop and kSoundPin; the volume is
// stored when set_volume is on; the voice starts when start is on. The handle, or -1.
int play_sound(std::string_view name, int flags, bool set_volume, int32_t volume, bool start);
int play_sound_vol(std::string_view name, int32_t volume, int flags);
// Starts converted 16-bit PCM (channels interleaved) in a pinned voice "<pcm>".
int play_pcm(std::span<const int16_t> samples, int channels, int32_t rate, int32_t volume);

bool is_sound_playing(int handle);
int32_t get_sound_volume(int handle);
int sound_voice_count();
void restart_sound(int handle, bool loop);
void stop_sound(int handle);
void stop_all_sounds();
void set_sound_volume(int handle, int32_t volume);
void set_sound_buffer_freq(int handle, int32_t frequency);

// Holds or resumes the output device (tests drive the mixer themselves with mix_sound).
void pause_sound(bool paused);
// Runs the sound system's mixer on a buffer, as the callback does; zeros without sound.
void mix_sound(int16_t* out, size_t n);
// A copy of voice `handle` (sample shared), or nothing for a bad handle or without sound.
std::optional<Voice> sound_voice(int handle);
size_t sound_cache_size();

// ---- Menu helpers ------------------------------------------------------------------------

// The menu state's view on sound: no_sound_device, the options' sound mode (2 = silent menus),
// and the music and effects levels (volume = level x 500 - 2100).
struct MenuSoundOptions {
    int no_sound_device = 0;
    int sound = 0;
    int music_volume = 3;
    int effects_volume = 4;
};

int32_t menu_volume(int level);
// Plays `name` looping on `handle` (stopping what played there) at the music level.
void play_music(const MenuSoundOptions& options, int& handle, std::string_view name);
// Plays `name` once on `handle` at the effects level.
void play_speech(const MenuSoundOptions& options, int& handle, std::string_view name);
// Sets the volume of `handle`; with sound mode 2 stops it instead. False (and handle -1) when
// the handle is not valid or the mode is 2.
bool apply_volume(const MenuSoundOptions& options, int& handle, int32_t volume);

}  // namespace z8
