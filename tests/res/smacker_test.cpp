// The Smacker decoder's own rules: header checks, frame rates, palette commands and their
// clipping, the ring frame, partial blocks, and damaged files that end the movie without harm.
#include "res/smacker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "demo/smk_patterns.h"
#include "demo/smk_writer.h"

namespace z8 {
namespace {

void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (size_t i = 0; i < 4; ++i) v.at(at + i) = static_cast<uint8_t>(x >> (8 * i));
}

// A movie without trees (every block decodes as colour 0) whose frames carry the given
// palette chunks; each frame's data is its chunk padded to whole words.
std::vector<uint8_t> palette_movie(const std::vector<std::vector<uint8_t>>& chunks,
                                   int32_t rate = 100) {
    const size_t n = chunks.size();
    std::vector<uint8_t> f(104 + 5 * n, 0);
    std::memcpy(f.data(), "SMK2", 4);
    put32(f, 4, 4);
    put32(f, 8, 4);
    put32(f, 12, static_cast<uint32_t>(n));
    put32(f, 16, static_cast<uint32_t>(rate));
    for (size_t i = 0; i < n; ++i) {
        std::vector<uint8_t> chunk = chunks[i];
        chunk.insert(chunk.begin(), static_cast<uint8_t>((chunk.size() + 1 + 3) / 4));
        chunk.resize((chunk.size() + 3) & ~size_t{3}, 0);
        put32(f, 104 + 4 * i, static_cast<uint32_t>(chunk.size()));
        f[104 + 4 * n + i] = 1;
        f.insert(f.end(), chunk.begin(), chunk.end());
    }
    return f;
}

// Bits least significant first, as the format stores them.
struct Bits {
    std::vector<uint8_t> bytes;
    int used = 8;
    Bits& put(uint64_t v, int n) {
        for (int i = 0; i < n; ++i, ++used) {
            if (used == 8) {
                bytes.push_back(0);
                used = 0;
            }
            if ((v >> i) & 1) bytes.back() |= static_cast<uint8_t>(1 << used);
        }
        return *this;
    }
};

// A 4x4 movie of one frame that holds one track-0 audio chunk (after its 4-byte length).
std::vector<uint8_t> audio_movie(uint32_t audio_info, const std::vector<uint8_t>& chunk) {
    std::vector<uint8_t> f(104 + 5, 0);
    std::memcpy(f.data(), "SMK2", 4);
    put32(f, 4, 4);
    put32(f, 8, 4);
    put32(f, 12, 1);
    put32(f, 72, audio_info);
    std::vector<uint8_t> data(4);
    put32(data, 0, static_cast<uint32_t>(chunk.size() + 4));
    data.insert(data.end(), chunk.begin(), chunk.end());
    data.resize((data.size() + 3) & ~size_t{3}, 0);
    put32(f, 104, static_cast<uint32_t>(data.size()));
    f[108] = 2;
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

std::vector<int16_t> audio_of(const std::vector<uint8_t>& file) {
    auto m = open_smacker(file);
    EXPECT_TRUE(m);
    auto a = decode_audio(*m);
    EXPECT_TRUE(a);
    return a ? a->samples : std::vector<int16_t>{};
}

std::array<uint8_t, 3> colour(const SmackerMovie& m, int i) {
    return {m.palette[i * 3], m.palette[i * 3 + 1], m.palette[i * 3 + 2]};
}

TEST(Smacker, RefusesWhatIsNotAUsableFile) {
    const auto good = palette_movie({{0x3F, 0x3F, 0x3F}});
    ASSERT_TRUE(open_smacker(good));
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        size_t keep;  // bytes kept
    };
    const Case cases[] = {
        {"SMK4", 0, 0x344B4D53, good.size()},
        {"shorter than the header", 0, 0x324B4D53, 103},
        {"width 0", 4, 0, good.size()},
        {"negative height", 8, 0xFFFFFFFF, good.size()},
        {"huge width", 4, 1u << 20, good.size()},
        {"frame tables past the end", 12, 1000, good.size()},
        {"trees past the end", 52, 1000, good.size()},
    };
    for (const Case& c : cases) {
        auto f = good;
        put32(f, c.at, c.value);
        f.resize(c.keep);
        EXPECT_FALSE(open_smacker(f)) << c.what;
    }
    // A negative frame count plays nothing.
    auto f = good;
    put32(f, 12, 0xFFFFFFF0);
    auto m = open_smacker(f);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->frame_count, 0);
    EXPECT_FALSE(decode_next_frame(*m));
}

TEST(Smacker, FrameRateField) {
    struct Case {
        int32_t field;
        double ms;
    };
    for (const Case c : {Case{-6667, 66.67}, {0, 100}, {40, 40}, {-100, 1}}) {
        auto m = open_smacker(palette_movie({{}}, c.field));
        ASSERT_TRUE(m);
        EXPECT_DOUBLE_EQ(m->ms_per_frame, c.ms) << c.field;
    }
}

TEST(Smacker, PaletteCommands) {
    auto m = open_smacker(palette_movie({
        // Colours 0 and 1, then skip to 250 and set 250..255.
        {0x3F, 0x3F, 0x3F, 0x01, 0x02, 0x03, 0xFF, 0x80 | 119, 10, 0, 0,  11, 0,
         0,    12,   0,    0,    13,   0,    0,    14,         0,  0, 15, 0,  0},
        // At 250, copy 20 colours from 0: only 250..255 are written.
        {0xFF, 0x80 | 121, 0x40 | 19, 0},
        // At 0, copy 20 colours from 250: the source ends at 255, so 0..5; the next colour is 6.
        {0x40 | 19, 250, 0x3E, 0, 0},
    }));
    ASSERT_TRUE(m);
    ASSERT_TRUE(decode_next_frame(*m));
    // Without any video tree every block is kind 0 with colour 0 (ffmpeg refuses such files).
    EXPECT_EQ(m->frame, std::vector<uint8_t>(16, 0));
    EXPECT_EQ(colour(*m, 0), (std::array<uint8_t, 3>{252, 252, 252}));
    EXPECT_EQ(colour(*m, 1), (std::array<uint8_t, 3>{4, 8, 12}));
    EXPECT_EQ(colour(*m, 2), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(colour(*m, 255), (std::array<uint8_t, 3>{60, 0, 0}));
    ASSERT_TRUE(decode_next_frame(*m));
    EXPECT_EQ(colour(*m, 249), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(colour(*m, 250), (std::array<uint8_t, 3>{252, 252, 252}));
    EXPECT_EQ(colour(*m, 251), (std::array<uint8_t, 3>{4, 8, 12}));
    EXPECT_EQ(colour(*m, 255), (std::array<uint8_t, 3>{0, 0, 0}));
    ASSERT_TRUE(decode_next_frame(*m));
    EXPECT_EQ(colour(*m, 0), (std::array<uint8_t, 3>{252, 252, 252}));
    EXPECT_EQ(colour(*m, 5), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(colour(*m, 6), (std::array<uint8_t, 3>{248, 0, 0}));
    EXPECT_EQ(colour(*m, 250), (std::array<uint8_t, 3>{252, 252, 252}));  // untouched
    EXPECT_FALSE(decode_next_frame(*m));
}

TEST(Smacker, PartialBlocksStayBlackAndTheRingFrameIsNotPlayed) {
    std::vector<demo::SmkFrame> frames(3);
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i].pixels.assign(7 * 6, static_cast<uint8_t>(9 + i));
        frames[i].palette.fill(static_cast<uint8_t>(40 * i));
    }
    const auto file = demo::write_smk({7, 6, 50, true}, frames);
    auto m = open_smacker(file);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->frame_count, 3);
    for (int f = 0; f < 3; ++f) {
        ASSERT_TRUE(decode_next_frame(*m));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(m->frame[y * 7 + x], x < 4 && y < 4 ? 9 + f : 0) << x << "," << y;
    }
    EXPECT_FALSE(decode_next_frame(*m));
}

TEST(Smacker, AudioTracks) {
    const auto frames = demo::pattern_frames(3, 16, 8, 4);
    struct Case {
        int channels, bits;
        bool compressed;
    };
    for (const Case c : {Case{1, 16, false}, {2, 8, false}, {2, 16, true}, {1, 8, true}}) {
        SCOPED_TRACE(std::to_string(c.channels) + "x" + std::to_string(c.bits));
        demo::SmkAudio audio;
        audio.channels = c.channels;
        audio.bits = c.bits;
        audio.compressed = c.compressed;
        audio.rate = 11025;
        audio.samples = demo::pattern_sound(5, 3000, c.channels);
        auto file = demo::write_smk({16, 8, 100, false}, frames, &audio);
        auto m = open_smacker(file);
        ASSERT_TRUE(m);
        auto got = decode_audio(*m);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->rate, 11025);
        EXPECT_EQ(got->channels, c.channels);
        ASSERT_EQ(got->samples.size(), audio.samples.size());
        for (size_t i = 0; i < got->samples.size(); ++i) {
            const auto v = static_cast<uint16_t>(audio.samples[i]);
            ASSERT_EQ(got->samples[i], static_cast<int16_t>(c.bits == 16 ? v : v & 0xFF00)) << i;
        }
        // Without the track's "has data" bit there is no sound, chunks or not.
        put32(file, 72, m->audio_info[0] & ~(1u << 30));
        EXPECT_FALSE(decode_audio(*open_smacker(file)));
    }
}

TEST(Smacker, CompressedAudioEdgeCases) {
    constexpr uint32_t kCompressed16 = (1u << 31) | (1u << 30) | (1u << 29) | 22050;
    constexpr uint32_t kCompressed8 = (1u << 31) | (1u << 30) | 11025;
    // Absent trees (presence bit 0) decode every delta as 0; the start value is byte-swapped.
    Bits absent;
    absent.put(1, 1).put(0, 1).put(1, 1).put(0, 1).put(0, 1).put(0x12, 8).put(0x34, 8);
    std::vector<uint8_t> chunk = {8, 0, 0, 0};
    chunk.insert(chunk.end(), absent.bytes.begin(), absent.bytes.end());
    EXPECT_EQ(audio_of(audio_movie(kCompressed16, chunk)), std::vector<int16_t>(4, 0x1234));

    // A byte tree deeper than 27 levels, down to the limit of 33 where a node is a leaf without
    // its flag bit: node d has leaf d + 1 on its 0 side and goes on on its 1 side.
    Bits deep;
    deep.put(1, 1).put(0, 1).put(0, 1).put(1, 1);  // data, mono, 8 bits, tree present
    for (int d = 0; d < 33; ++d) {
        deep.put(1, 1);
        if (d < 32) deep.put(0, 1);  // the 0 side of node 32 is at depth 33: no flag bit
        deep.put(d + 1, 8);
    }
    deep.put(99, 8).put(0, 1);               // the leaf at depth 33, the closing bit
    deep.put(10, 8);                         // start value
    deep.put(0x1FFFFFFFFull, 33);            // 99: 33 one-bits
    deep.put(0, 1);                          // 1
    deep.put((1u << 29) - 1, 29).put(0, 1);  // 30
    chunk = {4, 0, 0, 0};
    chunk.insert(chunk.end(), deep.bytes.begin(), deep.bytes.end());
    std::vector<int16_t> want;
    for (int v : {10, 109, 110, 140}) want.push_back(static_cast<int16_t>((v << 8) ^ 0x8000));
    EXPECT_EQ(audio_of(audio_movie(kCompressed8, chunk)), want);

    // A chunk without data gives no samples; an unpacked size past the bits reads zeros.
    EXPECT_TRUE(audio_of(audio_movie(kCompressed8, {200, 0, 0, 0, 0})).empty());
    const auto tail = audio_of(audio_movie(kCompressed16, {0, 1, 0, 0, 0x05}));
    EXPECT_EQ(tail, std::vector<int16_t>(128, 0));
    // A size that asks for 2^31 values delivers no more than the limit.
    auto huge = open_smacker(audio_movie(kCompressed16, {0xFF, 0xFF, 0xFF, 0xFF, 0x05}));
    EXPECT_EQ(decode_audio(*huge, 1000)->samples.size(), 1000u);
}

// A full binary tree of the given depth: leaves carry `leaf_bits` bits of their number.
void full_tree(Bits& b, int depth, int leaf_bits, uint32_t& next_leaf) {
    if (depth == 0) {
        b.put(0, 1).put(next_leaf++, leaf_bits);
        return;
    }
    b.put(1, 1);
    full_tree(b, depth - 1, leaf_bits, next_leaf);
    full_tree(b, depth - 1, leaf_bits, next_leaf);
}

// A movie without frames whose trees are the given bits.
std::vector<uint8_t> tree_movie(const Bits& trees) {
    std::vector<uint8_t> f(104, 0);
    std::memcpy(f.data(), "SMK2", 4);
    put32(f, 4, 4);
    put32(f, 8, 4);
    put32(f, 52, static_cast<uint32_t>(trees.bytes.size()));
    f.insert(f.end(), trees.bytes.begin(), trees.bytes.end());
    return f;
}

// A tree can need one leaf per value it codes (256 for a byte tree, 65536 and the three escapes
// for a big tree); larger ones come only from damaged or hostile files, whose trees would
// otherwise grow with the file (millions of nodes). They are refused.
TEST(Smacker, TreesLargerThanTheFormatNeedsAreRefused) {
    struct Case {
        const char* what;
        int byte_tree_depth;  // of the block-map tree's low-byte tree; -1 absent
        int big_tree_depth;
        bool opens;
    };
    const Case cases[] = {
        {"byte tree of 256 leaves", 8, 0, true},
        {"byte tree of 512 leaves", 9, 0, false},
        {"big tree of 65536 leaves", -1, 16, true},
        {"big tree of 131072 leaves", -1, 17, false},
    };
    for (const Case& c : cases) {
        Bits b;
        b.put(1, 1);  // block-map tree present
        uint32_t leaf = 0;
        if (c.byte_tree_depth < 0) {
            b.put(0, 1);
        } else {
            b.put(1, 1);
            full_tree(b, c.byte_tree_depth, 8, leaf);
            b.put(0, 1);
        }
        b.put(0, 1);                                        // no high-byte tree
        b.put(0xFFFF, 16).put(0xFFFE, 16).put(0xFFFD, 16);  // escapes
        // With the byte tree, a big leaf reads its low byte as a path through that tree.
        leaf = 0;
        full_tree(b, c.big_tree_depth, c.byte_tree_depth < 0 ? 0 : c.byte_tree_depth, leaf);
        b.put(0, 1).put(0, 3);  // closing bit; the other three trees absent
        EXPECT_EQ(open_smacker(tree_movie(b)).has_value(), c.opens) << c.what;
    }

    // An audio chunk whose tree is too large gives no samples; the movie still plays.
    constexpr uint32_t kCompressed8 = (1u << 31) | (1u << 30) | 11025;
    for (int depth : {8, 9}) {
        Bits a;
        a.put(1, 1).put(0, 1).put(0, 1).put(1, 1);  // data, mono, 8 bits, tree present
        uint32_t leaf = 0;
        full_tree(a, depth, 8, leaf);
        a.put(0, 1).put(7, 8);  // closing bit, start value
        std::vector<uint8_t> chunk = {1, 0, 0, 0};
        chunk.insert(chunk.end(), a.bytes.begin(), a.bytes.end());
        EXPECT_EQ(audio_of(audio_movie(kCompressed8, chunk)).size(), depth == 8 ? 1u : 0u) << depth;
    }
}

TEST(Smacker, TreeSizeFieldsAreNotUsed) {
    const auto frames = demo::pattern_frames(11, 24, 16, 3);
    auto file = demo::write_smk({24, 16, 100, false}, frames);
    for (size_t at = 56; at < 72; at += 4) put32(file, at, 0);
    auto m = open_smacker(file);
    ASSERT_TRUE(m);
    for (const auto& f : frames) {
        ASSERT_TRUE(decode_next_frame(*m));
        EXPECT_EQ(m->frame, f.pixels);
    }
}

TEST(Smacker, DamagedFilesEndTheMovie) {
    demo::SmkAudio audio;
    audio.channels = 2;
    audio.samples = demo::pattern_sound(1, 4000, 2);
    const auto good =
        demo::write_smk({32, 24, 100, false}, demo::pattern_frames(9, 32, 24, 6), &audio);
    auto play_all = [](std::vector<uint8_t> bytes) {
        auto m = open_smacker(std::move(bytes));
        if (!m) return -1;
        (void)decode_audio(*m);
        int frames = 0;
        while (decode_next_frame(*m)) ++frames;
        EXPECT_FALSE(decode_next_frame(*m));  // and it stays ended
        return frames;
    };
    EXPECT_EQ(play_all(good), 6);
    // Cut inside the frame data: the frames that are whole still play.
    const auto m = open_smacker(good);
    const size_t data_start = m->data_start;
    const size_t end_of_frame_2 =
        data_start + m->frame_sizes[0] + m->frame_sizes[1] + m->frame_sizes[2];
    EXPECT_EQ(play_all({good.begin(), good.begin() + static_cast<long>(end_of_frame_2)}), 3);
    EXPECT_EQ(play_all({good.begin(), good.begin() + static_cast<long>(end_of_frame_2) - 1}), 2);
    // An audio chunk longer than its frame ends the movie at that frame.
    auto bad = good;
    put32(bad, data_start + good[data_start] * size_t{4}, 0x7FFFFFFF);
    EXPECT_EQ(play_all(bad), 0);
    // Random damage anywhere never crashes.
    std::mt19937 rng(42);
    for (int round = 0; round < 300; ++round) {
        auto f = good;
        for (int k = 0; k < 1 + round % 8; ++k) f[rng() % f.size()] = static_cast<uint8_t>(rng());
        if (round % 3 == 0) f.resize(rng() % f.size());
        play_all(f);
    }
}

}  // namespace
}  // namespace z8
