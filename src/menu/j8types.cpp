// Byte layouts of the save records and the built-in best-time tables.
#include "menu/j8types.h"

#include <algorithm>
#include <string_view>

#include "res/bytes.h"

namespace z8 {
namespace {

// Turns save-file bytes into records and back, and builds the score tables used as defaults. The
// parse functions check the length once and then let a FieldReader walk the bytes in order; the
// serialise overloads append the same fields in the same order. The two sides share no layout
// table, so a field added, moved or resized in one must be changed in the other and in the size
// constants of the header, or files stop reading back as they were written.
struct DefaultEntry {
    std::string_view name;
    int32_t time;
    int16_t stage_value;
};

// Overall table: name, total time, stage value (6 = drove all stages).
constexpr std::array<DefaultEntry, kScoreRows> kDefaultOverall{{
    {"Velmar", 2600, 6},
    {"Tobrin", 2700, 6},
    {"Calvex", 2800, 5},
    {"Dormel", 2900, 5},
    {"Hendo", 3000, 4},
    {"Larik", 3100, 4},
    {"Pim", 3200, 3},
    {"Orin", 3400, 3},
    {"Feskar", 3500, 2},
    {"Gorlan", 3600, 2},
}};

// Every stage table has the same times, ranks 1-10.
constexpr std::array<int32_t, kScoreRows> kDefaultStageTimes{600,  700,  800,  900,  1000,
                                                             1100, 1200, 1400, 1500, 1600};

// The row is the stage minus one and the column the rank minus one, matched by column with
// kDefaultStageTimes. A name may occur twice in one row, as at ranks 2 and 5 of the fourth, so a
// name does not identify an entry.
constexpr std::array<std::array<std::string_view, kScoreRows>, kStageCount> kDefaultStageNames{{
    {"Ansfeld", "Pralo", "Calvex", "Velmar", "Jusk", "Larik", "Hendo", "Stavlo", "Hermo", "Cobbe"},
    {"Kalvi", "Joster", "Tobrin", "Pim", "Hendo", "Dormel", "Stevira", "Rondel", "Hasko", "Velmar"},
    {"Ilvo", "Gerdo", "Lumo", "Sonvi", "Patrel", "Larik", "Pim", "Evira", "Feskar", "Rudmo"},
    {"Sandel", "Hendo", "Hermo", "Dormel", "Hendo", "Larik", "Pim", "Hasko", "Davro", "Jelk"},
    {"Kesk", "Velmar", "Marvo", "Annik", "Palvo", "Jorp", "Frevo", "Biora", "Ingra", "Wilvo"},
    {"Velmar", "Tobrin", "Calvex", "Dormel", "Hendo", "Larik", "Pim", "Orin", "Feskar", "Gorlan"},
}};

Name name_of(std::string_view text) {
    return make_name({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// Reads fields from a span whose length the caller has already checked; a read past the end
// would give 0, never touch memory outside the span.
class FieldReader {
  public:
    explicit FieldReader(std::span<const uint8_t> bytes) : c_(bytes) {}
    // Each read moves the cursor on, so the order of the calls is the file layout. The fallback of
    // 0 does not show that data ran out, which is why the parsers test the length first.
    int16_t i16() { return c_.i16().value_or(0); }
    int32_t i32() { return c_.i32().value_or(0); }
    uint8_t u8() { return c_.u8().value_or(0); }
    Name name() {
        Name n{};
        // All 32 bytes are taken as they stand, the last one included, so a name read from a file
        // is written back unchanged.
        if (auto b = c_.take(kNameBytes)) std::copy(b->begin(), b->end(), n.begin());
        return n;
    }
    OptionsRecord options() {
        OptionsRecord r;
        // Ten 16-bit fields make the 20 bytes of kOptionsBytes. Two swapped lines would still
        // compile and quietly exchange settings.
        r.view = i16();
        r.resolution = i16();
        r.sound = i16();
        r.display_mode = i16();
        r.horizon = i16();
        r.dashboard = i16();
        r.detail = i16();
        r.camera = i16();
        r.music_volume = i16();
        r.effects_volume = i16();
        return r;
    }
    ControlsRecord controls() {
        ControlsRecord r;
        r.control_device = i32();
        r.reserved1 = i32();
        r.reserved2 = i32();
        r.key_left = i32();
        r.key_right = i32();
        r.key_gas = i32();
        r.key_brake = i32();
        r.key_action1 = i32();
        r.key_action2 = i32();
        return r;
    }
    SlotRecord slot() {
        SlotRecord r;
        // With six stages the fields fall at these offsets: options 2, controls 22, name 58,
        // stage_level 94, time 96, money 120, position 124, racer_time 136 and racer_position 256,
        // ending at 316, which is kSlotBytes.
        r.in_use = u8();
        r.stamp = u8();
        r.options = options();
        r.controls = controls();
        r.name = name();
        r.reserved1 = i16();
        r.reserved2 = i16();
        r.stage_level = i16();
        for (auto& t : r.time) t = i32();
        r.money = i32();
        for (auto& p : r.position) p = i16();
        // Driver by driver, six stages each; all the times of the five drivers come before the
        // first of their positions.
        for (auto& driver : r.racer_time)
            for (auto& t : driver) t = i32();
        for (auto& driver : r.racer_position)
            for (auto& p : driver) p = i16();
        return r;
    }
    ScoreEntry score() {
        ScoreEntry e;
        // 32 + 4 + 2 + 2 + 4 bytes give the 44 of kScoreEntryBytes.
        e.name = name();
        e.time = i32();
        e.stage_value = i16();
        e.is_new = i16();
        e.money = i32();
        return e;
    }

  private:
    ByteCursor c_;
};

void put16(std::vector<uint8_t>& out, int16_t v) {
    uint8_t b[2];
    // The cast keeps the bit pattern, so a negative value survives the round trip: -2 is stored as
    // FE FF and read back as -2.
    put_u16(b, static_cast<uint16_t>(v));
    out.insert(out.end(), b, b + 2);
}

void put32(std::vector<uint8_t>& out, int32_t v) {
    uint8_t b[4];
    put_u32(b, static_cast<uint32_t>(v));
    out.insert(out.end(), b, b + 4);
}

}  // namespace

ScoreTables default_score_tables() {
    // Value-initialised, so the fields not set below stay 0: money and is_new everywhere, and
    // stage_value in the stage tables.
    ScoreTables tables{};
    for (int r = 0; r < kScoreRows; ++r) {
        tables[0][r].name = name_of(kDefaultOverall[r].name);
        tables[0][r].time = kDefaultOverall[r].time;
        tables[0][r].stage_value = kDefaultOverall[r].stage_value;
    }
    for (int s = 0; s < kStageCount; ++s) {
        for (int r = 0; r < kScoreRows; ++r) {
            // Table 0 is the overall one, hence s + 1: the names of row 0 go to table 1, which is
            // stage 1.
            tables[s + 1][r].name = name_of(kDefaultStageNames[s][r]);
            tables[s + 1][r].time = kDefaultStageTimes[r];
        }
    }
    return tables;
}

Name make_name(std::span<const uint8_t> text) {
    Name n{};
    // At most 31 of the 32 bytes are filled, so the last one stays 0 and ends the name. A text of
    // 40 bytes loses its last 9; an empty one gives all zeros.
    std::copy_n(text.begin(), std::min(text.size(), kMaxStoredName), n.begin());
    return n;
}

std::optional<OptionsRecord> parse_options(std::span<const uint8_t> bytes) {
    // A short file gives nothing at all instead of a record half filled with zeros, so the caller
    // can tell the two apart.
    if (bytes.size() < kOptionsBytes) return std::nullopt;
    return FieldReader(bytes).options();
}

std::optional<ControlsRecord> parse_controls(std::span<const uint8_t> bytes) {
    if (bytes.size() < kControlsBytes) return std::nullopt;
    return FieldReader(bytes).controls();
}

std::optional<SlotRecord> parse_slot(std::span<const uint8_t> bytes) {
    if (bytes.size() < kSlotBytes) return std::nullopt;
    return FieldReader(bytes).slot();
}

std::optional<SlotTable> parse_slot_table(std::span<const uint8_t> bytes) {
    if (bytes.size() < kSlotTableBytes) return std::nullopt;
    SlotTable t;
    // One reader serves all ten slots and carries its position from one to the next: slot 0 starts
    // at byte 0, slot 1 at 316, slot 9 at 2844.
    FieldReader reader(bytes);
    for (auto& slot : t) slot = reader.slot();
    return t;
}

std::optional<ScoreEntry> parse_score_entry(std::span<const uint8_t> bytes) {
    if (bytes.size() < kScoreEntryBytes) return std::nullopt;
    return FieldReader(bytes).score();
}

std::optional<ScoreTables> parse_score_tables(std::span<const uint8_t> bytes) {
    if (bytes.size() < kScoreFileBytes) return std::nullopt;
    ScoreTables t;
    FieldReader reader(bytes);
    // Overall table first, then the stages, ten entries of 44 bytes each, so stage 1 begins at
    // byte 440.
    for (auto& table : t)
        for (auto& entry : table) entry = reader.score();
    return t;
}

void serialise(const OptionsRecord& r, std::vector<uint8_t>& out) {
    // The order in this list is the file order and has to match FieldReader::options.
    for (int16_t v : {r.view, r.resolution, r.sound, r.display_mode, r.horizon, r.dashboard,
                      r.detail, r.camera, r.music_volume, r.effects_volume})
        put16(out, v);
}

void serialise(const ControlsRecord& r, std::vector<uint8_t>& out) {
    for (int32_t v : {r.control_device, r.reserved1, r.reserved2, r.key_left, r.key_right,
                      r.key_gas, r.key_brake, r.key_action1, r.key_action2})
        put32(out, v);
}

// Mirrors FieldReader::slot field by field. The reserved values are written too, since leaving
// them out would shift everything behind them.
void serialise(const SlotRecord& r, std::vector<uint8_t>& out) {
    out.push_back(r.in_use);
    out.push_back(r.stamp);
    serialise(r.options, out);
    serialise(r.controls, out);
    out.insert(out.end(), r.name.begin(), r.name.end());
    put16(out, r.reserved1);
    put16(out, r.reserved2);
    put16(out, r.stage_level);
    for (int32_t t : r.time) put32(out, t);
    put32(out, r.money);
    for (int16_t p : r.position) put16(out, p);
    for (const auto& driver : r.racer_time)
        for (int32_t t : driver) put32(out, t);
    for (const auto& driver : r.racer_position)
        for (int16_t p : driver) put16(out, p);
}

void serialise(const SlotTable& t, std::vector<uint8_t>& out) {
    for (const auto& slot : t) serialise(slot, out);
}

void serialise(const ScoreEntry& e, std::vector<uint8_t>& out) {
    out.insert(out.end(), e.name.begin(), e.name.end());
    put32(out, e.time);
    put16(out, e.stage_value);
    put16(out, e.is_new);
    put32(out, e.money);
}

void serialise(const ScoreTables& t, std::vector<uint8_t>& out) {
    for (const auto& table : t)
        for (const auto& entry : table) serialise(entry, out);
}

}  // namespace z8
