// Save records against hand-built bytes at the documented offsets, not by round trip alone.
#include "menu/j8types.h"

#include <gtest/gtest.h>

#include <cstring>

namespace z8 {
namespace {

// Hand-built file images: little-endian values written at explicit offsets.
struct Image {
    // Every byte starts at zero, so whatever a test leaves unwritten, such as the rest of a name
    // field, is expected to be zero in the record too.
    explicit Image(size_t size) : bytes(size, 0) {}
    void u8(size_t at, uint8_t v) { bytes.at(at) = v; }
    void i16(size_t at, int16_t v) {
        // The unsigned cast keeps the bit pattern, so a negative value splits into plain bytes:
        // -300 becomes 0xFED4, stored as D4 FE.
        auto u = static_cast<uint16_t>(v);
        bytes.at(at) = static_cast<uint8_t>(u);
        bytes.at(at + 1) = static_cast<uint8_t>(u >> 8);
    }
    void i32(size_t at, int32_t v) {
        auto u = static_cast<uint32_t>(v);
        for (size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(u >> (8 * i));
    }
    // Copies no terminator and bounds-checks only the first byte, so the caller must make sure the
    // whole text fits.
    void text(size_t at, std::string_view s) { std::memcpy(&bytes.at(at), s.data(), s.size()); }
    std::vector<uint8_t> bytes;
};

OptionsRecord sample_options() {
    return {-1, 2, 3, 2, 1, 1, 0, 7, 4, -300};
}
// Repeats the values of sample_options() in file order; the two lists must change together. The
// offset lets a slot embed the same block.
void put_options(Image& img, size_t at) {
    const int16_t v[] = {-1, 2, 3, 2, 1, 1, 0, 7, 4, -300};
    for (size_t i = 0; i < 10; ++i) img.i16(at + 2 * i, v[i]);
}

ControlsRecord sample_controls() {
    return {2, -7, 123456, 65, 66, 96, 105, 13, -2};
}
void put_controls(Image& img, size_t at) {
    const int32_t v[] = {2, -7, 123456, 65, 66, 96, 105, 13, -2};
    for (size_t i = 0; i < 9; ++i) img.i32(at + 4 * i, v[i]);
}

TEST(J8Types, OptionsAndControlsRecordsMatchTheirLayouts) {
    Image options(kOptionsBytes);
    put_options(options, 0);
    EXPECT_EQ(to_bytes(sample_options()), options.bytes);
    // The parser returns an optional, and an empty one never equals a record, so a refused parse
    // fails here as well.
    EXPECT_EQ(parse_options(options.bytes), sample_options());

    Image controls(kControlsBytes);
    put_controls(controls, 0);
    EXPECT_EQ(to_bytes(sample_controls()), controls.bytes);
    EXPECT_EQ(parse_controls(controls.bytes), sample_controls());

    // The built-in defaults as they appear in a file.
    Image default_options(kOptionsBytes);
    // Spelled out as literals rather than taken from the constants, so a changed default fails the
    // test.
    const int16_t ov[] = {1, 1, 0, 1, 0, 0, 1, 0, 3, 4};
    for (size_t i = 0; i < 10; ++i) default_options.i16(2 * i, ov[i]);
    EXPECT_EQ(to_bytes(kDefaultOptions), default_options.bytes);
    Image default_controls(kControlsBytes);
    const int32_t cv[] = {0, 0, 1, 37, 39, 38, 40, 32, 13};
    for (size_t i = 0; i < 9; ++i) default_controls.i32(4 * i, cv[i]);
    EXPECT_EQ(to_bytes(kDefaultControls), default_controls.bytes);
}

TEST(J8Types, SlotRecordMatchesItsLayout) {
    SlotRecord s;
    s.in_use = 1;
    // Needs the full unsigned byte: read back as a signed one it would be -56.
    s.stamp = 200;
    s.options = sample_options();
    s.controls = sample_controls();
    // The explicit length 4 leaves out the literal's terminating zero.
    s.name = make_name(std::span(reinterpret_cast<const uint8_t*>("Anna"), 4));
    s.reserved1 = -2;
    s.reserved2 = 0x1234;
    s.stage_level = 6;
    for (int i = 0; i < 6; ++i) s.time[i] = 1000 + i;
    s.money = -99999;
    for (int i = 0; i < 6; ++i) s.position[i] = static_cast<int16_t>(10 + i);
    for (int d = 0; d < 5; ++d)
        for (int i = 0; i < 6; ++i) {
            // Times exceed 16 bits and differ for each driver and stage, so a truncated value or
            // swapped indices would show.
            s.racer_time[d][i] = 70000 * (d + 1) + i;
            s.racer_position[d][i] = static_cast<int16_t>(-(100 * d + i));
        }

    Image img(kSlotBytes);
    img.u8(0, 1);
    img.u8(1, 200);
    // The blocks follow each other without padding: 20 bytes of options end at 22, 36 of controls
    // at 58, and the 32-byte name at 90.
    put_options(img, 2);
    put_controls(img, 22);
    img.text(58, "Anna");
    img.i16(90, -2);
    img.i16(92, 0x1234);
    img.i16(94, 6);
    for (int i = 0; i < 6; ++i) img.i32(96 + 4 * i, 1000 + i);
    img.i32(120, -99999);
    for (int i = 0; i < 6; ++i) img.i16(124 + 2 * i, static_cast<int16_t>(10 + i));
    for (int d = 0; d < 5; ++d)
        for (int i = 0; i < 6; ++i) {
            // All times come before all positions. For d = 2, i = 3 the time is at 136 + 48 + 12 =
            // 196 and the position at 256 + 24 + 6 = 286.
            img.i32(136 + 24 * d + 4 * i, 70000 * (d + 1) + i);
            img.i16(256 + 12 * d + 2 * i, static_cast<int16_t>(-(100 * d + i)));
        }

    EXPECT_EQ(to_bytes(s), img.bytes);
    EXPECT_EQ(parse_slot(img.bytes), s);

    // A table is ten records, slot 0 first.
    SlotTable table{};
    // The last slot is used because an error in the record size adds up over the nine records
    // before it.
    table[9] = s;
    auto bytes = to_bytes(table);
    // Must stop the test on failure, since the comparison below reads up to the end of the tenth
    // record.
    ASSERT_EQ(bytes.size(), kSlotTableBytes);
    EXPECT_TRUE(std::equal(img.bytes.begin(), img.bytes.end(), bytes.begin() + 9 * kSlotBytes));
    EXPECT_EQ(parse_slot_table(bytes), table);
}

TEST(J8Types, ScoreEntryMatchesItsLayout) {
    ScoreEntry e;
    e.name = make_name(std::span(reinterpret_cast<const uint8_t*>("Velmar"), 6));
    e.time = 2600;
    e.stage_value = 6;
    e.is_new = 1;
    e.money = -5;
    Image img(kScoreEntryBytes);
    img.text(0, "Velmar");
    img.i32(32, 2600);
    img.i16(36, 6);
    img.i16(38, 1);
    img.i32(40, -5);
    EXPECT_EQ(to_bytes(e), img.bytes);
    EXPECT_EQ(parse_score_entry(img.bytes), e);

    // Seven tables of ten: entry r of table t at (10 t + r) x 44.
    ScoreTables tables{};
    // Unequal indices tell the table from the entry: this is entry 43, at byte 1892, while swapped
    // indices would give entry 34, at byte 1496.
    tables[4][3] = e;
    auto bytes = to_bytes(tables);
    ASSERT_EQ(bytes.size(), kScoreFileBytes);
    EXPECT_TRUE(std::equal(img.bytes.begin(), img.bytes.end(),
                           bytes.begin() + (10 * 4 + 3) * kScoreEntryBytes));
    EXPECT_EQ(parse_score_tables(bytes), tables);
}

TEST(J8Types, ShortInputIsRefusedAndExtraBytesIgnored) {
    struct Case {
        size_t size;
        // Lambdas without captures convert to this pointer type, which lets parsers with different
        // result types share one table.
        bool (*parses)(std::span<const uint8_t>);
    };
    const Case cases[] = {
        {kOptionsBytes, [](std::span<const uint8_t> b) { return parse_options(b).has_value(); }},
        {kControlsBytes, [](std::span<const uint8_t> b) { return parse_controls(b).has_value(); }},
        {kSlotBytes, [](std::span<const uint8_t> b) { return parse_slot(b).has_value(); }},
        {kSlotTableBytes,
         [](std::span<const uint8_t> b) { return parse_slot_table(b).has_value(); }},
        {kScoreEntryBytes,
         [](std::span<const uint8_t> b) { return parse_score_entry(b).has_value(); }},
        {kScoreFileBytes,
         [](std::span<const uint8_t> b) { return parse_score_tables(b).has_value(); }},
    };
    for (const Case& c : cases) {
        // With every field byte 0xFF, acceptance can depend only on the length: one byte short,
        // exact, and five too many.
        std::vector<uint8_t> bytes(c.size + 5, 0xFF);
        EXPECT_FALSE(c.parses(std::span(bytes).first(c.size - 1))) << c.size;
        EXPECT_TRUE(c.parses(std::span(bytes).first(c.size))) << c.size;
        EXPECT_TRUE(c.parses(bytes)) << c.size;
    }
    std::vector<uint8_t> longer = to_bytes(sample_options());
    longer.push_back(0x55);
    // Acceptance alone is not enough; the trailing byte must not alter the parsed values either.
    EXPECT_EQ(parse_options(longer), sample_options());
}

TEST(J8Types, NamesKeepAtMost31Bytes) {
    const std::string forty(40, 'x');
    Name n = make_name(std::span(reinterpret_cast<const uint8_t*>(forty.data()), forty.size()));
    // Counting over the whole array shows that exactly 31 of the 40 characters survive, leaving
    // the last byte for the terminator.
    EXPECT_EQ(std::count(n.begin(), n.end(), 'x'), 31);
    EXPECT_EQ(n[31], 0);
}

}  // namespace
}  // namespace z8
