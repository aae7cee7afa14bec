// The save files' records (OPTIE.J8R, BEDIEN.J8R, SLOT.J8R, SCORE.J8R): packed, little-endian,
// no header; parsed from and written to bytes field by field, never by memory layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "xvga/race_info.h"  // kStageCount

namespace z8 {

inline constexpr size_t kOptionsBytes = 20;
inline constexpr size_t kControlsBytes = 36;
inline constexpr size_t kSlotBytes = 316;
inline constexpr size_t kScoreEntryBytes = 44;
inline constexpr int kSlotCount = 10;
inline constexpr int kDriverCount = 5;
inline constexpr int kScoreTableCount = 7;  // overall, then stages 1-6
inline constexpr int kScoreRows = 10;
inline constexpr size_t kNameBytes = 32;
inline constexpr size_t kMaxStoredName = 31;
inline constexpr size_t kSlotTableBytes = kSlotBytes * kSlotCount;
inline constexpr size_t kScoreFileBytes = kScoreEntryBytes * kScoreRows * kScoreTableCount;

using Name = std::array<uint8_t, kNameBytes>;

struct OptionsRecord {
    int16_t view = 0;
    int16_t resolution = 0;
    int16_t sound = 0;         // 0 music and effects, 1 effects only, 2 none, 3 music only
    int16_t display_mode = 0;  // 0 "3D Accelerator", 1 "320 x 200", 2 "640 x 480"
    int16_t horizon = 0;
    int16_t dashboard = 0;
    int16_t detail = 0;
    int16_t camera = 0;
    int16_t music_volume = 0;    // 0-4
    int16_t effects_volume = 0;  // 0-4
    bool operator==(const OptionsRecord&) const = default;
};

struct ControlsRecord {
    int32_t control_device = 0;  // 0 keyboard, 1 joypad, 2 steering wheel
    int32_t reserved1 = 0;       // meaning unknown; kept as read
    int32_t reserved2 = 0;       // meaning unknown; kept as read
    int32_t key_left = 0;        // Windows virtual-key numbers
    int32_t key_right = 0;
    int32_t key_gas = 0;
    int32_t key_brake = 0;
    int32_t key_action1 = 0;
    int32_t key_action2 = 0;
    bool operator==(const ControlsRecord&) const = default;
};

struct SlotRecord {
    uint8_t in_use = 0;  // 1 when the slot holds a player
    uint8_t stamp = 0;   // creation order; the highest used one is active at start-up
    OptionsRecord options;
    ControlsRecord controls;
    Name name{};  // zero-padded
    int16_t reserved1 = 0;
    int16_t reserved2 = 0;
    int16_t stage_level = 0;                  // stages driven, 0-6
    std::array<int32_t, kStageCount> time{};  // seconds, stages 1-6
    int32_t money = 0;
    std::array<int16_t, kStageCount> position{};
    std::array<std::array<int32_t, kStageCount>, kDriverCount> racer_time{};
    std::array<std::array<int16_t, kStageCount>, kDriverCount> racer_position{};
    bool operator==(const SlotRecord&) const = default;
};

struct ScoreEntry {
    Name name{};
    int32_t time = 0;         // seconds; the overall table holds totals
    int16_t stage_value = 0;  // 0-5 "Etappe 1".."Etappe 6", 6 "Uitgereden"; 0 in stage tables
    int16_t is_new = 0;       // 1 for the entry added last ("new" in the file)
    int32_t money = 0;
    bool operator==(const ScoreEntry&) const = default;
};

using SlotTable = std::array<SlotRecord, kSlotCount>;
using ScoreTable = std::array<ScoreEntry, kScoreRows>;
using ScoreTables = std::array<ScoreTable, kScoreTableCount>;

inline constexpr OptionsRecord kDefaultOptions{1, 1, 0, 1, 0, 0, 1, 0, 3, 4};
inline constexpr ControlsRecord kDefaultControls{0, 0, 1, 37, 39, 38, 40, 32, 13};

// The built-in best-time tables: overall, then stages 1-6.
ScoreTables default_score_tables();

// A name field from text: its first 31 bytes, zero-padded.
Name make_name(std::span<const uint8_t> text);

// Parsers take the leading bytes of a file: nothing when it is too short, extra bytes ignored.
std::optional<OptionsRecord> parse_options(std::span<const uint8_t> bytes);
std::optional<ControlsRecord> parse_controls(std::span<const uint8_t> bytes);
std::optional<SlotRecord> parse_slot(std::span<const uint8_t> bytes);
std::optional<SlotTable> parse_slot_table(std::span<const uint8_t> bytes);
std::optional<ScoreEntry> parse_score_entry(std::span<const uint8_t> bytes);
std::optional<ScoreTables> parse_score_tables(std::span<const uint8_t> bytes);

// Writers append the record's bytes to `out`.
void serialise(const OptionsRecord& r, std::vector<uint8_t>& out);
void serialise(const ControlsRecord& r, std::vector<uint8_t>& out);
void serialise(const SlotRecord& r, std::vector<uint8_t>& out);
void serialise(const SlotTable& t, std::vector<uint8_t>& out);
void serialise(const ScoreEntry& e, std::vector<uint8_t>& out);
void serialise(const ScoreTables& t, std::vector<uint8_t>& out);

template <typename T>
std::vector<uint8_t> to_bytes(const T& record) {
    std::vector<uint8_t> out;
    serialise(record, out);
    return out;
}

}  // namespace z8
