// Recording and replaying a race's input, and the recording's text file.
#include "race/replay.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "race/player.h"
#include "race/race.h"
#include "race/race_state.h"
#include "race/world.h"

namespace z8 {
namespace {

// Keeps a race's input as one entry per tick, hands it back on replay, and turns a recording into
// text and back. begin_tick opens a tick, appending an entry when recording or stepping to the
// next one when replaying, so it has to run before drive, second, new_second and checkpoint, which
// work on the tick it opened. Hashes of the world go onto the tape as checkpoints when recording
// and are compared when replaying. format_recording folds equal ticks into runs and
// parse_recording expands them again, both through the kFlags table.
constexpr std::string_view kHeader = "z8avire race recording 1";
// Only the upper bound needs a check in parse_run, since parse_number refuses a minus sign.
constexpr int32_t kMaxWheel = 28;

// The flag letters and the fields they stand for, in the order they are written.
struct Flag {
    char letter;
    // Each row of kFlags sets exactly one of the two member pointers, and field() follows
    // whichever it is.
    bool DriveInput::*drive;
    bool RaceKeys::*key;
};
// flags_of writes the letters in this order, while parse_run takes them in any order. Letters must
// be unique, as parse_run would set only the last row carrying a repeated one.
constexpr Flag kFlags[] = {
    {'l', &DriveInput::left, nullptr},       {'r', &DriveInput::right, nullptr},
    {'a', &DriveInput::accelerate, nullptr}, {'b', &DriveInput::brake, nullptr},
    {'e', nullptr, &RaceKeys::escape},       {'p', nullptr, &RaceKeys::pause},
    {'c', nullptr, &RaceKeys::confirm},      {'1', nullptr, &RaceKeys::f1},
    {'2', nullptr, &RaceKeys::f2},           {'5', nullptr, &RaceKeys::f5},
    {'h', nullptr, &RaceKeys::high_view},    {'q', nullptr, &RaceKeys::quit},
    {'o', nullptr, &RaceKeys::away},
};

bool& field(TickInput& t, const Flag& f) {
    return f.drive ? t.drive.*(f.drive) : t.keys.*(f.key);
}
bool field(const TickInput& t, const Flag& f) {
    return f.drive ? t.drive.*(f.drive) : t.keys.*(f.key);
}

template <class T>
bool parse_number(std::string_view s, T& out, int base = 10) {
    // from_chars takes a minus for signed types; refusing it here keeps parsed numbers at zero or
    // above, so callers test only the upper bound.
    if (s.empty() || s[0] == '+' || s[0] == '-') return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    // The whole word must be used up, so "12x" fails; a value too large for T fails through ec.
    return ec == std::errc() && end == s.data() + s.size();
}

std::string hex16(uint64_t v) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(v));
    return hex;
}

// Wants the full sixteen digits hex16 writes, leading zeros included, so a cut-off hash is refused
// instead of read as a smaller number.
bool parse_hash(std::string_view s, uint64_t& out) {
    return s.size() == 16 && parse_number(s, out, 16);
}

std::string flags_of(const TickInput& t) {
    std::string s;
    for (const Flag& f : kFlags)
        if (field(t, f)) s += f.letter;
    // The dash keeps the wheel in third place: no keys with the wheel at 14 gives "- w14".
    if (s.empty()) s = "-";
    if (t.drive.analog_wheel) s += " w" + std::to_string(*t.drive.analog_wheel);
    return s;
}

// Splits at single spaces; an empty word (two spaces, a space at an end) is kept and refused.
std::vector<std::string_view> split(std::string_view line) {
    std::vector<std::string_view> words;
    size_t start = 0;
    while (true) {
        const size_t space = line.find(' ', start);
        // At the last word space is npos and the length huge, which substr cuts to the rest of the
        // line. An empty line gives one empty word, so callers may read the first word unchecked.
        words.push_back(line.substr(start, space - start));
        if (space == std::string_view::npos) return words;
        start = space + 1;
    }
}

// One run line into `tick`; the count separately. An error text, or empty.
std::string parse_run(const std::vector<std::string_view>& w, size_t& count, TickInput& tick) {
    if (w.size() < 2 || w.size() > 3) return "a run is COUNT FLAGS [wWHEEL]";
    if (!parse_number(w[0], count) || count == 0) return "bad tick count";
    // With the tick cleared first, a flag field that is already true can only mean the letter came
    // earlier in this run.
    tick = TickInput{};
    if (w[1] != "-") {
        if (w[1].empty()) return "no flags";
        for (char c : w[1]) {
            const Flag* found = nullptr;
            for (const Flag& f : kFlags)
                if (f.letter == c) found = &f;
            if (!found) return std::string("unknown flag '") + c + "'";
            if (field(tick, *found)) return std::string("flag '") + c + "' twice";
            field(tick, *found) = true;
        }
    }
    if (w.size() == 3) {
        int32_t wheel = 0;
        // The size test comes first so that reading the first letter is valid and at least one
        // digit follows it.
        if (w[2].size() < 2 || w[2][0] != 'w' || !parse_number(w[2].substr(1), wheel) ||
            wheel > kMaxWheel)
            return "bad wheel";
        tick.drive.analog_wheel = wheel;
    }
    return {};
}

}  // namespace

bool same_input(const TickInput& a, const TickInput& b) {
    for (const Flag& f : kFlags)
        if (field(a, f) != field(b, f)) return false;
    // Compared as optionals, so no wheel at all differs from a wheel at 0.
    return a.drive.analog_wheel == b.drive.analog_wheel;
}

RaceKeys InputTape::begin_tick(const RaceKeys& live) {
    switch (mode_) {
        case Mode::off:
            return live;
        case Mode::record:
            // The driving input stays empty until drive() fills it in; a tick in which drive() is
            // not called is recorded without any.
            ticks_.push_back(TickInput{{}, live});
            return live;
        case Mode::replay:
            // next_ goes on counting past the end of the tape, which is how current() and drive()
            // know that no recorded tick is left.
            return next_++ < ticks_.size() ? ticks_[next_ - 1].keys : RaceKeys{};
    }
    return live;
}

// The pointer leads into ticks_, so it holds only until the vector next grows, in begin_tick when
// recording or in feed when replaying.
TickInput* InputTape::current() {
    switch (mode_) {
        case Mode::off:
            return nullptr;
        case Mode::record:
            return ticks_.empty() ? nullptr : &ticks_.back();
        case Mode::replay:
            return next_ >= 1 && next_ <= ticks_.size() ? &ticks_[next_ - 1] : nullptr;
    }
    return nullptr;
}

int32_t InputTape::second(int32_t live) {
    TickInput* t = current();
    if (!t) return live;
    // A replayed tick without a second falls through and takes the live one, so new_second also
    // works on a tape that came without seconds.
    if (mode_ == Mode::replay && t->second) return *t->second;
    t->second = live;
    return live;
}

// Compares the current tick's second with the one before, so second() has to run first in the
// tick. The first tick has no predecessor and gives false.
bool InputTape::new_second() const {
    const size_t k = mode_ == Mode::record ? ticks_.size() : next_;
    if (mode_ == Mode::off || k < 2 || k > ticks_.size()) return false;
    return ticks_[k - 1].second != ticks_[k - 2].second;
}

void InputTape::checkpoint(uint64_t hash) {
    if (mode_ == Mode::off || (mode_ == Mode::replay && next_ < 2)) return;
    // The current tick is already open but not yet driven, so the hash covers one tick fewer: with
    // the 31st tick open, done is 30.
    const size_t done = mode_ == Mode::record ? ticks_.size() - 1 : next_ - 1;
    // collect_ was settled when the replay began; testing for an empty list here instead would
    // start comparing after the first hash was kept.
    if (mode_ == Mode::record || collect_) {
        checkpoints_.push_back({done, hash});
        return;
    }
    // Relies on checkpoints in rising tick order. Those already passed are skipped, and a tick
    // without a checkpoint of its own is not compared.
    while (next_checkpoint_ < checkpoints_.size() && checkpoints_[next_checkpoint_].ticks < done)
        ++next_checkpoint_;
    if (next_checkpoint_ >= checkpoints_.size() || checkpoints_[next_checkpoint_].ticks != done)
        return;
    // Only the first mismatch is kept. It is reported as the second of the last finished tick,
    // worked out from the tick number if the tape has none.
    if (checkpoints_[next_checkpoint_].hash != hash && !departed_)
        departed_ = ticks_[done - 1].second.value_or(derived_second(done - 1));
    ++next_checkpoint_;
}

int32_t derived_second(size_t k) {
    // Multiplying before dividing keeps the fraction: tick 30 gives 990 / 1000 = 0, tick 31 gives
    // 1023 / 1000 = 1.
    return static_cast<int32_t>(k * 33 / 1000);
}

// Undoes record_race_info: a value the recording lacks keeps its default, and grid entry 0 is the
// player's place.
RaceInfo recorded_race_info(const RaceRecording& r) {
    RaceInfo info = race_info_defaults();
    info.stage = static_cast<int16_t>(r.stage);
    if (r.money) info.money = *r.money;
    if (r.grid) {
        info.position = (*r.grid)[0];
        for (size_t k = 0; k < 5; ++k) info.racer_position[k] = (*r.grid)[k + 1];
    }
    if (r.horizon) info.horizon = *r.horizon;
    if (r.detail) info.detail = *r.detail;
    if (r.control) info.control_device = *r.control;
    return info;
}

// Fills in every optional hand-off value, even those equal to the defaults; seed, autopilot and
// ticks are left to the caller.
void record_race_info(RaceRecording& r, const RaceInfo& info) {
    r.stage = info.stage;
    r.money = info.money;
    std::array<int16_t, 6> grid = {info.position};
    for (size_t k = 0; k < 5; ++k) grid[k + 1] = info.racer_position[k];
    r.grid = grid;
    r.horizon = info.horizon;
    r.detail = info.detail;
    r.control = info.control_device;
}

DriveInput InputTape::drive(const DriveInput& live) {
    switch (mode_) {
        case Mode::off:
            return live;
        case Mode::record:
            // A second call in the same tick replaces the first one's input.
            if (!ticks_.empty()) ticks_.back().drive = live;
            return live;
        case Mode::replay:
            return next_ >= 1 && next_ <= ticks_.size() ? ticks_[next_ - 1].drive : DriveInput{};
    }
    return live;
}

std::string format_recording(const RaceRecording& r) {
    std::string out(kHeader);
    out += "\nseed " + std::to_string(r.seed) + "\nstage " + std::to_string(r.stage) + "\n";
    if (!r.autopilot.empty()) out += "autopilot " + r.autopilot + "\n";
    if (r.money) out += "money " + std::to_string(*r.money) + "\n";
    if (r.grid) {
        out += "grid";
        for (int16_t p : *r.grid) out += " " + std::to_string(p);
        out += "\n";
    }
    if (r.horizon) out += "horizon " + std::to_string(*r.horizon) + "\n";
    if (r.detail) out += "detail " + std::to_string(*r.detail) + "\n";
    if (r.control) out += "control " + std::to_string(*r.control) + "\n";
    std::optional<int32_t> second;
    size_t next_checkpoint = 0;
    for (size_t i = 0; i < r.ticks.size();) {
        // A run ends at a new second and at a checkpoint.
        size_t end = r.ticks.size();
        // Runs stop at checkpoints, so a hash is met exactly when i reaches its tick. It is
        // written before the clock line because it belongs to the ticks already out.
        while (next_checkpoint < r.checkpoints.size() &&
               r.checkpoints[next_checkpoint].ticks <= i) {
            if (r.checkpoints[next_checkpoint].ticks == i)
                out += "hash " + hex16(r.checkpoints[next_checkpoint].hash) + "\n";
            ++next_checkpoint;
        }
        // The checkpoint left here lies beyond i, so the run has at least one tick. Ten equal
        // ticks with a checkpoint at 4 become a run of 4, the hash and a run of 6.
        if (next_checkpoint < r.checkpoints.size()) end = r.checkpoints[next_checkpoint].ticks;
        if (r.ticks[i].second && r.ticks[i].second != second) {
            second = r.ticks[i].second;
            out += "clock " + std::to_string(*second) + "\n";
        }
        size_t n = 1;
        // same_input ignores the second, so it is compared separately; otherwise a run would
        // swallow the next clock line.
        while (i + n < end && same_input(r.ticks[i + n], r.ticks[i]) &&
               r.ticks[i + n].second == r.ticks[i].second)
            ++n;
        out += std::to_string(n) + " " + flags_of(r.ticks[i]) + "\n";
        i += n;
    }
    // A checkpoint after the very last tick is never reached by the loop above, which stops there.
    for (; next_checkpoint < r.checkpoints.size(); ++next_checkpoint)
        if (r.checkpoints[next_checkpoint].ticks == r.ticks.size())
            out += "hash " + hex16(r.checkpoints[next_checkpoint].hash) + "\n";
    if (r.final_hash) out += "end " + hex16(*r.final_hash) + "\n";
    return out;
}

RecordingRead parse_recording(std::span<const uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    RecordingRead result;
    RaceRecording r;
    bool seed = false, stage = false, ended = false;
    std::optional<int32_t> second;
    size_t line_number = 0, start = 0;
    // recording is set only at the very end, so each failure returns an error and no half-read
    // recording.
    auto fail = [&](const std::string& what) {
        result.error = "line " + std::to_string(line_number) + ": " + what;
        return result;
    };
    while (start < text.size()) {
        size_t eol = text.find('\n', start);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(start, eol - start);
        start = eol + 1;
        ++line_number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line_number == 1) {
            if (line != kHeader) return fail("not a race recording");
            continue;
        }
        if (ended) return fail("text after the end line");
        const std::vector<std::string_view> w = split(line);
        // A repeated seed fails the last condition, matches no other branch and ends as an
        // unexpected line; stage, money and grid work the same way.
        if (w[0] == "seed" && w.size() == 2 && !seed) {
            if (!parse_number(w[1], r.seed)) return fail("bad seed");
            seed = true;
        } else if (w[0] == "stage" && w.size() == 2 && !stage) {
            if (!parse_number(w[1], r.stage) || r.stage >= kStageCount) return fail("bad stage");
            stage = true;
        } else if (w[0] == "autopilot" && w.size() == 2 && r.autopilot.empty()) {
            // An empty name is refused because emptiness is what marks the line as not yet seen.
            if (w[1].empty() || w[1].size() > 16) return fail("bad autopilot");
            r.autopilot = std::string(w[1]);
        } else if (w[0] == "money" && w.size() == 2 && !r.money) {
            int32_t money = 0;
            if (!parse_number(w[1], money)) return fail("bad money");
            r.money = money;
        } else if (w[0] == "grid" && w.size() == 7 && !r.grid) {
            std::array<int16_t, 6> grid{};
            for (size_t k = 0; k < 6; ++k)
                if (!parse_number(w[k + 1], grid[k]) || grid[k] > 6) return fail("bad grid");
            r.grid = grid;
        } else if ((w[0] == "horizon" || w[0] == "detail" || w[0] == "control") && w.size() == 2) {
            std::optional<int16_t>& field = w[0] == "horizon"  ? r.horizon
                                            : w[0] == "detail" ? r.detail
                                                               : r.control;
            int16_t v = 0;
            if (field || !parse_number(w[1], v) || v > 9) return fail("bad " + std::string(w[0]));
            field = v;
        } else if (w[0] == "clock" && w.size() == 2) {
            int32_t s = 0;
            // The clock may repeat a second but not run backwards.
            if (!parse_number(w[1], s) || (second && s < *second)) return fail("bad clock");
            second = s;
        } else if (w[0] == "hash" && w.size() == 2) {
            uint64_t hash = 0;
            if (!parse_hash(w[1], hash)) return fail("bad hash");
            // Keeps checkpoints strictly rising in ticks, as checkpoint() and format_recording
            // expect.
            if (!r.checkpoints.empty() && r.checkpoints.back().ticks >= r.ticks.size())
                return fail("two hashes at one tick");
            r.checkpoints.push_back({r.ticks.size(), hash});
        } else if (w[0] == "end" && w.size() == 2) {
            uint64_t hash = 0;
            if (!parse_hash(w[1], hash)) return fail("bad end hash");
            r.final_hash = hash;
            ended = true;
        } else if (!w[0].empty() && w[0][0] >= '0' && w[0][0] <= '9') {
            size_t count = 0;
            TickInput tick;
            if (std::string e = parse_run(w, count, tick); !e.empty()) return fail(e);
            // Subtracting from the limit cannot wrap, since ticks never exceeds it, whereas adding
            // a huge count could. The test comes before the insert, so such a count allocates
            // nothing.
            if (count > kMaxRecordedTicks - r.ticks.size()) return fail("too many ticks");
            tick.second = second;
            r.ticks.insert(r.ticks.end(), count, tick);
        } else {
            return fail("unexpected line");
        }
    }
    // An empty file never enters the loop, so its missing header is caught here.
    if (line_number == 0) return fail("not a race recording");
    if (!seed || !stage) return fail("no seed or stage");
    result.recording = std::move(r);
    return result;
}

uint64_t race_hash(const RaceWorld& ctx) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const auto& v) {
        const auto* b = reinterpret_cast<const uint8_t*>(&v);
        // Bytes are mixed in memory order, so the order and width of the fields below are part of
        // the result; changing either makes stored hashes stop matching.
        for (size_t i = 0; i < sizeof v; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    for (const Car& c : ctx.cars) {
        mix(c.x), mix(c.y), mix(c.z), mix(c.speed), mix(c.heading), mix(c.chunk), mix(c.lane);
        mix(c.in_use);
    }
    const RaceStatus& s = ctx.status;
    mix(s.state), mix(s.money), mix(s.fuel), mix(s.remaining), mix(s.fine);
    mix(s.finished_ok), mix(s.ended_by);
    mix(ctx.random.state());
    return h;
}

}  // namespace z8
