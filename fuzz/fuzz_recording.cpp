// Fuzzes the race recording reader: a recording it accepts writes back to text that reads
// back to the same recording.
#include <cstdlib>

#include "race/replay.h"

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
    return 0;
}
