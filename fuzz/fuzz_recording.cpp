// Fuzzes race recordings as --replay takes them: a recording the reader accepts writes back to
// text that reads back to the same recording, and is replayed headless on the demo disc (its
// seed, stage, hand-off values and autopilot) for a bounded number of ticks, its checkpoints
// compared as the replay compares them.
#include <algorithm>
#include <cstdlib>

#include "race/replay.h"
#include "race_fixture.h"

namespace {

constexpr size_t kReplayTicks = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const z8::RecordingRead read = z8::parse_recording({data, size});
    if (!read.recording) {
        if (read.error.empty()) std::abort();
        return 0;
    }
    const z8::RaceRecording& r = *read.recording;
    if (r.ticks.size() > z8::kMaxRecordedTicks || r.stage < 0 || r.stage > 5) std::abort();
    const std::string text = z8::format_recording(r);
    const z8::RecordingRead again =
        z8::parse_recording({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    if (!again.recording) std::abort();
    const z8::RaceRecording& b = *again.recording;
    if (b.seed != r.seed || b.stage != r.stage || b.autopilot != r.autopilot ||
        b.final_hash != r.final_hash || b.ticks.size() != r.ticks.size())
        std::abort();
    for (size_t i = 0; i < r.ticks.size(); ++i)
        if (!z8::same_input(b.ticks[i], r.ticks[i])) std::abort();

    z8::RaceInfo info = z8::recorded_race_info(r);
    const auto ctx =
        z8::fuzz::headless_race(info, r.seed, r.autopilot.empty() ? nullptr : r.autopilot.c_str());
    if (!ctx) return 0;
    // As replay_race does: a recording without seconds had its ticks 33 ms apart.
    std::vector<z8::TickInput> ticks = r.ticks;
    if (std::none_of(ticks.begin(), ticks.end(),
                     [](const z8::TickInput& t) { return t.second.has_value(); }))
        for (size_t k = 0; k < ticks.size(); ++k) ticks[k].second = z8::derived_second(k);
    ctx->tape.replay(std::move(ticks), r.checkpoints);
    const size_t count = std::min(r.ticks.size(), kReplayTicks);
    for (size_t k = 0; k < count && ctx->status.state != z8::RaceState::Ended; ++k)
        z8::fuzz::tick(*ctx);
    (void)ctx->tape.departed();
    (void)z8::race_hash(*ctx);
    z8::fill_result(*ctx, info);
    (void)z8::result_line(info);
    return 0;
}
