// Smacker (SMK2) movies: 8-bit palette video in Huffman-coded 4x4 blocks, decoded frame by frame
// from a file held whole in memory, and its first audio track decoded at once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace z8 {

namespace smk {

// A Huffman tree as read from the file, with a lookup table over its first bits for speed.
// Leaves hold a value (>= 0) or, in big trees, an escape mark -1 - i for remembered value i.
struct Tree {
    struct Node {
        int32_t zero = 0;  // child for bit 0, or the leaf payload
        int32_t one = 0;   // child for bit 1, or -1 for a leaf
    };
    std::vector<Node> nodes;  // node 0 is the root; empty for an absent tree (decodes as 0)
    // Entry per kLookupBits bits: payload and code length for a leaf that close, else the node
    // reached after kLookupBits bits with length kLookupBits + 1 (walk on from there).
    struct Lookup {
        int32_t target = 0;
        uint8_t length = 0;
        bool leaf = false;
    };
    std::vector<Lookup> lookup;
    static constexpr int kLookupBits = 10;
};

// One of the four video trees: 16-bit leaves and three remembered values.
struct BigTree {
    Tree tree;
    std::array<int32_t, 3> last{};
};

}  // namespace smk

struct SmackerMovie {
    std::vector<uint8_t> file;
    int32_t width = 0;
    int32_t height = 0;
    int32_t frame_count = 0;
    double ms_per_frame = 100.0;
    std::array<uint32_t, 7> audio_info{};
    // Block map, block colour, full block, block type.
    std::array<smk::BigTree, 4> trees;
    std::vector<uint8_t> frame;          // width x height indices, rows from the top
    std::array<uint8_t, 768> palette{};  // 8-bit R, G, B
    int32_t next_frame = 0;
    size_t data_pos = 0;

    // Frame tables (frame_count entries, ring frame excluded): sizes masked, type bytes.
    std::vector<uint32_t> frame_sizes;
    std::vector<uint8_t> frame_types;
    size_t data_start = 0;
    bool damaged = false;  // a frame could not be decoded; the movie has ended
};

struct MovieAudio {
    std::vector<int16_t> samples;  // channels interleaved
    int32_t rate = 0;
    int32_t channels = 1;
};

// Largest picture side accepted; the game's movies are at most screen-sized.
inline constexpr int32_t kSmackerMaxSide = 4096;
// Most 16-bit values decode_audio delivers (about 12 minutes of 22050 Hz stereo).
inline constexpr size_t kSmackerMaxAudioValues = size_t{1} << 25;

// The movie in `bytes` (taken over), or nothing when it is not a usable SMK2 file.
std::optional<SmackerMovie> open_smacker(std::vector<uint8_t> bytes);
std::optional<SmackerMovie> open_smacker(std::span<const uint8_t> bytes);

// Decodes the next frame into movie.frame and movie.palette; false at the end of the movie or
// when the frame is damaged (and from then on).
bool decode_next_frame(SmackerMovie& movie);

// The whole first audio track (at most max_values values), or nothing when the file says it has
// none.
std::optional<MovieAudio> decode_audio(const SmackerMovie& movie,
                                       size_t max_values = kSmackerMaxAudioValues);

}  // namespace z8
