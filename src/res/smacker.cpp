// Smacker decoder. Damaged Huffman data never stops decoding: bits past the end read as 0 and
// tree depth is limited, so the picture is merely wrong; damaged chunk sizes end the movie.
#include "res/smacker.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "res/bytes.h"

namespace z8 {

namespace {

// Turns a movie's bytes into pictures and sound by reading variable-length codes from a bit
// stream. Opening checks the header, copies the frame tables and builds the four video trees. A
// frame call then applies a palette change, steps over the audio chunks and lets runs of blocks
// overwrite the picture left by the frame before, so frames must be decoded in order. Audio is
// gathered in a separate walk from the first frame that leaves the movie unchanged, so it does not
// depend on how many frames were decoded.
constexpr size_t kHeaderBytes = 104;
constexpr int kByteTreeMaxDepth = 33;  // nodes this deep are leaves without a flag bit
// This also bounds the recursion in read_big_node: a node this deep is taken as a leaf without
// reading a flag bit.
constexpr int kBigTreeMaxDepth = 65;
// Most leaves a tree can need: one per byte value; one per 16-bit value plus the three escapes.
constexpr size_t kByteTreeMaxLeaves = 256;
constexpr size_t kBigTreeMaxLeaves = 65536 + 3;
// These flags sit in the top bits of a track's audio_info word, whose low 24 bits give the sample
// rate.
constexpr uint32_t kAudioCompressed = 1u << 31;
constexpr uint32_t kAudioPresent = 1u << 30;
constexpr uint32_t kAudio16Bit = 1u << 29;
constexpr uint32_t kAudioStereo = 1u << 28;

// Blocks per run for bits 2..7 of a block-type value.
constexpr std::array<int, 64> kRunLengths = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,  17,  18,  19,   20,  21, 22,
    23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38,  39,  40,  41,   42,  43, 44,
    45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 128, 256, 512, 1024, 2048};

// Bits least significant first; reads past the end give zeros.
class BitReader {
  public:
    // Only the pointer is kept, so the bytes must outlive the reader.
    BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // The next 57 bits or more, the next one in bit 0.
    uint64_t peek() const {
        // Position 13, for example, loads from byte 1 and shifts by 5. Up to 7 loaded bits are
        // shifted away, which leaves at least 57.
        const size_t byte = bit_ >> 3;
        uint64_t v = 0;
        // Testing byte < size_ first keeps the subtraction from wrapping once the position has run
        // past the end.
        if (byte < size_ && size_ - byte >= 8) {
            std::memcpy(&v, data_ + byte, 8);
            if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
        } else {
            for (size_t i = 0; byte < size_ && i < size_ - byte && i < 8; ++i)
                v |= static_cast<uint64_t>(data_[byte + i]) << (8 * i);
        }
        return v >> (bit_ & 7);
    }
    void skip(unsigned n) { bit_ += n; }
    uint32_t bits(unsigned n) {  // n <= 32
        // The mask is made in 64 bits because n may be 32, a shift that a 32-bit type does not
        // allow.
        const uint32_t v = static_cast<uint32_t>(peek() & ((uint64_t{1} << n) - 1));
        bit_ += n;
        return v;
    }
    bool bit() { return bits(1) != 0; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t bit_ = 0;
};

using smk::Tree;

// Walks the tree once for each 10-bit pattern, lowest bit first, as decode will meet it. The tree
// must have a root node.
void build_lookup(Tree& t) {
    constexpr int k = Tree::kLookupBits;
    t.lookup.assign(size_t{1} << k, {});
    for (uint32_t b = 0; b < (1u << k); ++b) {
        int32_t n = 0;
        int len = 0;
        while (t.nodes[n].one >= 0 && len < k) {
            n = ((b >> len) & 1) ? t.nodes[n].one : t.nodes[n].zero;
            ++len;
        }
        Tree::Lookup& e = t.lookup[b];
        if (t.nodes[n].one < 0) {
            // A leaf with a 3-bit code fills the 128 entries that share those low three bits, each
            // with length 3, so decode gives back the other seven peeked bits. A root that is
            // itself a leaf has length 0.
            e = {t.nodes[n].zero, static_cast<uint8_t>(len), true};
        } else {
            // The code is longer than the table index: target is then a node number, and decode
            // goes on from it bit by bit after skipping 10 bits.
            e = {n, static_cast<uint8_t>(k), false};
        }
    }
}

inline int32_t decode(const Tree& t, BitReader& br) {
    // An absent tree has no lookup table either, so this return must come before the table is
    // indexed; it uses up no bits.
    if (t.nodes.empty()) return 0;
    const Tree::Lookup& e = t.lookup[br.peek() & ((1u << Tree::kLookupBits) - 1)];
    br.skip(e.length);
    if (e.leaf) return e.target;
    int32_t n = e.target;
    while (t.nodes[n].one >= 0) n = br.bit() ? t.nodes[n].one : t.nodes[n].zero;
    return t.nodes[n].zero;
}

// Room for one more node of a tree that may have at most `max_leaves` leaves (a full binary
// tree has 2 x leaves - 1 nodes). A tree that needs more is refused: no file that the format
// can describe needs it, and damaged bits could otherwise grow it with the file.
bool room_for_node(const Tree& t, size_t max_leaves, bool& too_big) {
    // For byte trees the limit is 2 x 256 - 1 = 511 nodes. Once set, the flag makes every pending
    // recursive call return without reading more bits.
    if (!too_big && t.nodes.size() >= 2 * max_leaves - 1) too_big = true;
    return !too_big;
}

// Reads the tree in preorder: a flag bit of 1 is followed by the whole zero branch and then the
// whole one branch, a 0 by an 8-bit value.
int32_t read_byte_node(BitReader& br, Tree& t, int depth, bool& too_big) {
    if (!room_for_node(t, kByteTreeMaxLeaves, too_big)) return 0;
    // The node is remembered by index, since the recursive calls push more nodes and may move the
    // vector's storage.
    const auto index = static_cast<int32_t>(t.nodes.size());
    t.nodes.push_back({});
    if (depth < kByteTreeMaxDepth && br.bit()) {
        const int32_t zero = read_byte_node(br, t, depth + 1, too_big);
        const int32_t one = read_byte_node(br, t, depth + 1, too_big);
        t.nodes[index] = {zero, one};
    } else {
        t.nodes[index] = {static_cast<int32_t>(br.bits(8)), -1};
    }
    return index;
}

// A presence bit, then (when set) the tree and one closing bit. Sets `too_big` (and gives an
// unusable tree) when it has more leaves than there are byte values.
Tree read_byte_tree(BitReader& br, bool& too_big) {
    Tree t;
    if (!br.bit()) return t;
    read_byte_node(br, t, 0, too_big);
    if (too_big) return Tree{};
    br.skip(1);
    // Needed before the tree is handed out, because decode looks in the table first for any tree
    // that has nodes.
    build_lookup(t);
    return t;
}

// State shared by the whole recursion of one big tree; the two byte trees are only referenced and
// must outlive it.
struct BigTreeContext {
    const Tree& low;
    const Tree& high;
    std::array<uint32_t, 3> escapes;
    std::array<bool, 3> found{};
    bool too_big = false;
};

int32_t read_big_node(BitReader& br, Tree& t, BigTreeContext& ctx, int depth) {
    if (!room_for_node(t, kBigTreeMaxLeaves, ctx.too_big)) return 0;
    const auto index = static_cast<int32_t>(t.nodes.size());
    t.nodes.push_back({});
    if (depth < kBigTreeMaxDepth && br.bit()) {
        const int32_t zero = read_big_node(br, t, ctx, depth + 1);
        const int32_t one = read_big_node(br, t, ctx, depth + 1);
        t.nodes[index] = {zero, one};
        return index;
    }
    // The low byte's code comes first in the stream. With low 0x34 and high 0x12 the leaf value is
    // 0x1234.
    const int32_t low = decode(ctx.low, br);
    const int32_t high = decode(ctx.high, br);
    int32_t payload = low | (high << 8);
    for (int i = 0; i < 3; ++i) {
        // Only the first leaf equal to an escape becomes a mark (-1, -2 or -3); a later leaf with
        // the same value stays an ordinary value.
        if (!ctx.found[i] && static_cast<uint32_t>(payload) == ctx.escapes[i]) {
            ctx.found[i] = true;
            payload = -1 - i;
            break;
        }
    }
    t.nodes[index] = {payload, -1};
    return index;
}

// Nothing when the tree or one of its byte trees has more leaves than the format can need.
std::optional<smk::BigTree> read_big_tree(BitReader& br) {
    smk::BigTree bt;
    if (!br.bit()) return bt;
    bool too_big = false;
    const Tree low = read_byte_tree(br, too_big);
    const Tree high = read_byte_tree(br, too_big);
    if (too_big) return std::nullopt;
    // Braced initialisers are evaluated left to right, so the three escapes are read in stream
    // order.
    BigTreeContext ctx{low, high, {br.bits(16), br.bits(16), br.bits(16)}};
    read_big_node(br, bt.tree, ctx, 0);
    if (ctx.too_big) return std::nullopt;
    br.skip(1);
    build_lookup(bt.tree);
    return bt;
}

// Decodes one value and keeps the three remembered ones up to date, so every read from a big tree
// during video decoding has to go through here.
inline int32_t get(smk::BigTree& bt, BitReader& br) {
    int32_t v = decode(bt.tree, br);
    if (v < 0) v = bt.last[-1 - v];
    // A value equal to the newest leaves the list alone. With 5, 7, 9 remembered, mark -2 yields 7
    // and the list becomes 7, 5, 7.
    if (bt.last[0] != v) {
        bt.last[2] = bt.last[1];
        bt.last[1] = bt.last[0];
        bt.last[0] = v;
    }
    return v;
}

void update_palette(std::array<uint8_t, 768>& palette, const uint8_t* p, const uint8_t* stop) {
    // Copies must take colours from the previous palette, not from entries already rewritten by
    // this update.
    const std::array<uint8_t, 768> old = palette;
    auto next = [&]() -> uint8_t { return p < stop ? *p++ : 0; };
    int index = 0;
    while (index <= 255 && p < stop) {
        const uint8_t b = *p++;
        // Skipped entries keep their old colour: 0x83 leaves 4 entries as they are.
        if (b & 0x80) {
            index += (b & 0x7F) + 1;
        } else if (b & 0x40) {
            const int source = next();
            // 0x45 asks for 6 entries; the count is cut so that neither the source nor the target
            // range passes entry 255.
            const int count = std::min({(b & 0x3F) + 1, 256 - index, 256 - source});
            std::memcpy(&palette[index * 3], &old[source * 3], static_cast<size_t>(count) * 3);
            index += count;
        } else {
            // Six-bit components; the brightest becomes 252.
            palette[index * 3] = static_cast<uint8_t>((b & 0x3F) << 2);
            palette[index * 3 + 1] = static_cast<uint8_t>((next() & 0x3F) << 2);
            palette[index * 3 + 2] = static_cast<uint8_t>((next() & 0x3F) << 2);
            ++index;
        }
    }
}

void decode_video(SmackerMovie& m, const uint8_t* data, size_t size) {
    BitReader br(data, size);
    // The remembered values start afresh with each frame, while the trees themselves serve the
    // whole movie.
    for (smk::BigTree& t : m.trees) t.last = {0, 0, 0};
    smk::BigTree& map_tree = m.trees[0];
    smk::BigTree& colour_tree = m.trees[1];
    smk::BigTree& full_tree = m.trees[2];
    smk::BigTree& type_tree = m.trees[3];

    const int width = m.width;
    // Columns or rows beyond a multiple of 4 are never drawn and stay 0. A side below 4 gives no
    // blocks, so the loop and its division by blocks_wide are not reached.
    const int blocks_wide = width / 4;
    const int blocks = blocks_wide * (m.height / 4);
    uint8_t* const pixels = m.frame.data();
    int block = 0;
    while (block < blocks) {
        const int type = get(type_tree, br);
        // Type 0x2AFF has kind 3, run index 63 (2048 blocks) and colour 0x2A. The run is cut at
        // the last block, which keeps writes inside the frame.
        const int end = std::min(blocks, block + kRunLengths[(type >> 2) & 63]);
        const int kind = type & 3;
        if (kind == 2) {  // unchanged
            block = end;
            continue;
        }
        int row = block / blocks_wide;
        int col = block % blocks_wide;
        for (; block < end; ++block) {
            uint8_t* out = pixels + static_cast<size_t>(row) * 4 * width + col * 4;
            if (kind == 0) {  // two colours chosen by a 16-bit map
                const int colours = get(colour_tree, br);
                int map = get(map_tree, br);
                const auto high = static_cast<uint8_t>(colours >> 8);
                const auto low = static_cast<uint8_t>(colours);
                // Each row takes the lowest four bits, leftmost pixel first, so map 0x0001 sets
                // only the top left pixel to the high colour.
                for (int y = 0; y < 4; ++y, out += width, map >>= 4) {
                    out[0] = (map & 1) ? high : low;
                    out[1] = (map & 2) ? high : low;
                    out[2] = (map & 4) ? high : low;
                    out[3] = (map & 8) ? high : low;
                }
            } else if (kind == 1) {  // every pixel, two values a row
                for (int y = 0; y < 4; ++y, out += width) {
                    // The right-hand pair precedes the left-hand one in the stream; swapping the
                    // reads would also upset the remembered values.
                    const int right = get(full_tree, br);
                    const int left = get(full_tree, br);
                    out[2] = static_cast<uint8_t>(right);
                    out[3] = static_cast<uint8_t>(right >> 8);
                    out[0] = static_cast<uint8_t>(left);
                    out[1] = static_cast<uint8_t>(left >> 8);
                }
            } else {  // solid
                const auto colour = static_cast<uint8_t>(type >> 8);
                for (int y = 0; y < 4; ++y, out += width) std::memset(out, colour, 4);
            }
            // Runs go on across the edge of the picture into the next row of blocks.
            if (++col == blocks_wide) {
                col = 0;
                ++row;
            }
        }
    }
}

void append_audio_chunk(const uint8_t* data, size_t size, uint32_t info, size_t max_values,
                        std::vector<int16_t>& out) {
    // out must not already hold more than max_values, or this would wrap; each path below adds at
    // most room values.
    const size_t room = max_values - out.size();
    if (!(info & kAudioCompressed)) {
        if (info & kAudio16Bit) {
            const size_t n = std::min(size / 2, room);
            for (size_t i = 0; i < n; ++i)
                out.push_back(static_cast<int16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
        } else {
            // Unsigned 8-bit samples become signed 16-bit ones: 0x80 gives 0 and 0xFF gives
            // 0x7F00.
            const size_t n = std::min(size, room);
            for (size_t i = 0; i < n; ++i)
                out.push_back(static_cast<int16_t>((data[i] << 8) ^ 0x8000));
        }
        return;
    }
    if (size < 4) return;
    const uint32_t unpacked = ByteCursor::get_u32(Bytes(data, size), 0);
    BitReader br(data + 4, size - 4);
    if (!br.bit()) return;
    const int stereo = br.bit() ? 1 : 0;
    const bool sixteen = br.bit();
    std::array<Tree, 4> trees;
    // One tree per channel for 8-bit sound, two (low and high byte) for 16-bit sound, hence 1, 2
    // or 4.
    const int tree_count = 1 << (stereo + (sixteen ? 1 : 0));
    bool too_big = false;
    for (int i = 0; i < tree_count && !too_big; ++i) trees[i] = read_byte_tree(br, too_big);
    if (too_big) return;  // a damaged chunk gives no sound

    // The unpacked size is in bytes over all channels. It is cut to room before the reserve, so a
    // huge claimed size cannot ask for more than the limit.
    const size_t count = std::min<size_t>(sixteen ? unpacked / 2 : unpacked, room);
    out.reserve(out.size() + count);
    std::array<uint32_t, 2> value{};
    if (sixteen) {
        // Starting values are stored last channel first, and 16-bit ones with the high byte first,
        // hence the swap.
        for (int ch = stereo; ch >= 0; --ch) {
            const uint32_t v = br.bits(16);
            value[ch] = ((v >> 8) | (v << 8)) & 0xFFFF;
        }
    } else {
        for (int ch = stereo; ch >= 0; --ch) value[ch] = br.bits(8);
    }
    auto emit = [&](uint32_t v) {
        out.push_back(sixteen ? static_cast<int16_t>(v) : static_cast<int16_t>((v << 8) ^ 0x8000));
    };
    // The starting values are themselves the first samples; the codes that follow are differences
    // from each channel's previous value.
    size_t i = 0;
    for (; i <= static_cast<size_t>(stereo) && i < count; ++i) emit(value[i]);
    for (; i < count; ++i) {
        const size_t ch = i & static_cast<size_t>(stereo);
        if (sixteen) {
            const int32_t low = decode(trees[2 * ch], br);
            const int32_t high = decode(trees[2 * ch + 1], br);
            // The sum wraps at 16 bits, which is how a difference can go down: 5 plus 0xFFFF gives
            // 4.
            value[ch] = (value[ch] + static_cast<uint32_t>(low | (high << 8))) & 0xFFFF;
        } else {
            value[ch] = (value[ch] + static_cast<uint32_t>(decode(trees[ch], br))) & 0xFF;
        }
        emit(value[ch]);
    }
}

}  // namespace

std::optional<SmackerMovie> open_smacker(std::span<const uint8_t> bytes) {
    return open_smacker(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::optional<SmackerMovie> open_smacker(std::vector<uint8_t> bytes) {
    if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), "SMK2", 4) != 0)
        return std::nullopt;
    const Bytes b(bytes);
    auto i32 = [&](size_t at) { return static_cast<int32_t>(ByteCursor::get_u32(b, at)); };
    const int32_t width = i32(4);
    const int32_t height = i32(8);
    const int32_t frames = std::max(i32(12), 0);
    const int32_t rate = i32(16);
    const uint32_t flags = ByteCursor::get_u32(b, 20);
    const uint64_t trees_size = ByteCursor::get_u32(b, 52);
    // Flag bit 0 announces one extra ring frame, which has table entries but is not counted in
    // frame_count.
    const uint64_t n = static_cast<uint64_t>(frames) + (flags & 1);
    // Each frame has a 4-byte size and a type byte. With n = 11 and 1000 bytes of trees the data
    // starts at 104 + 55 + 1000 = 1159. The sum is 64-bit, so large header values cannot wrap past
    // the size check that guards the table reads below.
    const uint64_t data_start = kHeaderBytes + 5 * n + trees_size;
    if (bytes.size() < data_start) return std::nullopt;
    if (width <= 0 || height <= 0 || width > kSmackerMaxSide || height > kSmackerMaxSide)
        return std::nullopt;

    SmackerMovie m;
    m.width = width;
    m.height = height;
    m.frame_count = frames;
    // Positive rates are milliseconds, negative ones hundredths of a millisecond: -6667 gives
    // 66.67 ms.
    if (rate > 0)
        m.ms_per_frame = rate;
    else if (rate < 0)
        m.ms_per_frame = -static_cast<double>(rate) / 100.0;
    else
        m.ms_per_frame = 100.0;
    for (size_t t = 0; t < 7; ++t) m.audio_info[t] = ByteCursor::get_u32(b, 72 + 4 * t);

    m.frame_sizes.resize(static_cast<size_t>(frames));
    m.frame_types.resize(static_cast<size_t>(frames));
    for (size_t f = 0; f < static_cast<size_t>(frames); ++f) {
        // The two low bits are not part of the size: 1001 is stored as 1000.
        m.frame_sizes[f] = ByteCursor::get_u32(b, kHeaderBytes + 4 * f) & ~3u;
        // The type bytes follow all n sizes, the ring frame's included, so the offset uses n
        // rather than frames.
        m.frame_types[f] = bytes[kHeaderBytes + 4 * n + f];
    }

    BitReader br(bytes.data() + kHeaderBytes + 5 * n, trees_size);
    for (smk::BigTree& t : m.trees) {
        auto tree = read_big_tree(br);
        if (!tree) return std::nullopt;
        t = std::move(*tree);
    }

    m.frame.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    m.data_start = data_start;
    m.data_pos = data_start;
    // Moved last, because b and br look into this buffer.
    m.file = std::move(bytes);
    return m;
}

bool decode_next_frame(SmackerMovie& m) {
    if (m.damaged || m.next_frame >= m.frame_count) return false;
    const size_t size = m.frame_sizes[static_cast<size_t>(m.next_frame)];
    const uint8_t type = m.frame_types[static_cast<size_t>(m.next_frame)];
    // Written as a subtraction after the position check, so that a large size cannot overflow a
    // sum.
    if (m.data_pos > m.file.size() || size > m.file.size() - m.data_pos) {
        m.damaged = true;
        return false;
    }
    const uint8_t* p = m.file.data() + m.data_pos;
    const uint8_t* const end = p + size;
    if (type & 1) {
        // The length byte counts units of 4 bytes and includes itself: 3 means 12 bytes, 11 of
        // them palette data. With no byte left, length 1 fails the next test.
        const size_t length = p < end ? size_t{*p} * 4 : 1;
        if (length > static_cast<size_t>(end - p)) {
            m.damaged = true;
            return false;
        }
        update_palette(m.palette, p + 1, p + length);
        p += length;
    }
    for (int track = 0; track < 7; ++track) {
        // Bit 0 of the type is the palette, bits 1 to 7 are tracks 0 to 6.
        if (!(type & (2 << track))) continue;
        if (end - p < 4) {
            m.damaged = true;
            return false;
        }
        // The length covers its own four bytes, so p is not moved past them separately.
        const uint32_t length = ByteCursor::get_u32(Bytes(p, 4), 0);
        if (length > static_cast<size_t>(end - p)) {
            m.damaged = true;
            return false;
        }
        p += length;
    }
    decode_video(m, p, static_cast<size_t>(end - p));
    // Advances by the table's size, not by what the video bits used, so damaged codes cannot shift
    // the next frame's start.
    m.data_pos += size;
    ++m.next_frame;
    return true;
}

std::optional<MovieAudio> decode_audio(const SmackerMovie& m, size_t max_values) {
    max_values = std::min(max_values, kSmackerMaxAudioValues);
    const uint32_t info = m.audio_info[0];
    if (!(info & kAudioPresent)) return std::nullopt;
    MovieAudio audio;
    audio.rate = static_cast<int32_t>(info & 0xFFFFFF);
    audio.channels = (info & kAudioStereo) ? 2 : 1;
    size_t pos = m.data_start;
    for (size_t f = 0; f < static_cast<size_t>(m.frame_count); ++f) {
        const size_t size = m.frame_sizes[f];
        // Without this frame's full size the later positions are unknown, so the walk ends and
        // keeps the sound gathered so far.
        if (pos > m.file.size() || size > m.file.size() - pos) break;
        const uint8_t* p = m.file.data() + pos;
        const uint8_t* const end = p + size;
        pos += size;
        const uint8_t type = m.frame_types[f];
        if (type & 1) {
            const size_t length = p < end ? size_t{*p} * 4 : 1;
            // pos already points at the next frame, so a bad chunk costs only this frame's sound.
            if (length > static_cast<size_t>(end - p)) continue;
            p += length;
        }
        if (!(type & 2) || end - p < 4) continue;
        const uint32_t length = ByteCursor::get_u32(Bytes(p, 4), 0);
        // A length below 4 would make length - 4 wrap to a huge size.
        if (length < 4 || length > static_cast<size_t>(end - p)) continue;
        append_audio_chunk(p + 4, length - 4, info, max_values, audio.samples);
        if (audio.samples.size() >= max_values) break;
    }
    return audio;
}

}  // namespace z8
