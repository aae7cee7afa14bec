// The movie player: frames are shown against deadlines counted from the start, never dropped;
// the sound plays on its own in one voice and is not resynchronised.
#include "movie/movies.h"

#include <algorithm>
#include <string>

#include "gfx/screen.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/sys.h"
#include "res/archive.h"
#include "res/smacker.h"
#include "xvga/sound.h"

namespace z8 {

namespace {

bool skip_requested(const InputSnapshot& in) {
    return in.quit || in.mouse_released || in.key == kKeyEnter || in.key == kKeyEscape ||
           in.key == ' ';
}

}  // namespace

int play_movie(const std::filesystem::path& folder, std::string_view name) {
    const std::string shown(name);
    auto bytes = read_file(folder, name);
    if (!bytes) {
        log_line("movie: " + shown + " not found");
        return kMovieUnusable;
    }
    auto movie = open_smacker(std::move(*bytes));
    if (!movie) {
        log_line("movie: " + shown + " is not a Smacker file");
        return kMovieUnusable;
    }
    int voice = -1;
    if (auto audio = decode_audio(*movie); audio && !audio->samples.empty())
        voice = play_pcm(audio->samples, audio->channels, audio->rate, 0);

    // The program's monotonic clock: a change of the system time cannot stall or rush the
    // movie, and a stepped clock plays it as fast as it can be drawn.
    Clock& clock = game_clock();
    const uint32_t t0 = clock.now_ms();
    auto elapsed_ms = [&] { return static_cast<uint64_t>(clock.now_ms() - t0); };
    int result = kMovieEnded;
    for (int32_t f = 0; f < movie->frame_count && result == kMovieEnded; ++f) {
        if (!decode_next_frame(*movie)) break;
        show_scaled_frame(movie->frame, movie->width, movie->height, movie->palette);
        present();
        const double due = std::clamp((f + 1.0) * movie->ms_per_frame, 0.0, 4294967295.0);
        const auto deadline = static_cast<uint64_t>(due);
        for (;;) {
            InputSnapshot in;
            poll_input(in);
            if (skip_requested(in)) {
                result = kMovieSkipped;
                break;
            }
            if (elapsed_ms() >= deadline) break;
            clock.sleep_ms(2);
        }
    }
    if (voice >= 0) stop_sound(voice);
    clear_page(screen().lock()->pages[0], 0);
    present();
    return result;
}

}  // namespace z8
