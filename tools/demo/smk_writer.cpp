// Smacker writer. Each frame's picture is cut into 4x4 blocks (unchanged, solid, two-colour or
// full), runs of equal kind are coded with the format's run table, and the four block streams
// get Huffman trees built from their symbol counts over the whole movie, with the format's three
// "recent value" escape leaves. Audio is delta-coded per channel with byte Huffman trees.
#include "demo/smk_writer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <queue>
#include <set>
#include <stdexcept>

namespace z8::demo {

namespace {

// Encodes a whole movie in memory, in two passes. The first pass turns the frames into symbols
// through VideoCoder, which also counts them; only then can build_trees make the Huffman trees
// that all frames share. The second pass assembles each frame's data from palette chunk, audio
// chunk and video bits, in that order, and write_smk puts header, size table, type bytes and trees
// in front. Audio chunks carry their own trees instead. All the bit streams go through BitWriter,
// which fills every byte from its lowest bit up.
class BitWriter {
  public:
    void put(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            // A new byte is started only when a bit needs it, so a stream without bits stays
            // empty.
            if (used_ == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(1u << used_);
            used_ = (used_ + 1) & 7;
        }
    }
    // Sends bit 0 first, which is the branch taken at the root, so a reader can walk the tree as
    // the bits arrive.
    void put_code(uint64_t path, int length) {
        for (int i = 0; i < length; ++i) put(static_cast<uint32_t>((path >> i) & 1), 1);
    }
    std::vector<uint8_t>& bytes() { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
    int used_ = 0;
};

// A Huffman tree over 32-bit symbols; a symbol's code is the path from the root, the first
// branch in bit 0.
struct Huffman {
    struct Node {
        int zero = -1, one = -1;
        uint32_t symbol = 0;
        // Inner nodes get both children at once, so testing one of them is enough.
        bool leaf() const { return zero < 0; }
    };
    std::vector<Node> nodes;
    int root = -1;
    std::map<uint32_t, std::pair<uint64_t, int>> codes;

    bool empty() const { return root < 0; }
    size_t node_count() const { return nodes.size(); }
    // The symbol must have been counted when the tree was built; at() throws for an unknown one.
    const std::pair<uint64_t, int>& code(uint32_t symbol) const { return codes.at(symbol); }
};

int depth_of(const Huffman& h, int node) {
    const auto& n = h.nodes[node];
    if (n.leaf()) return 0;
    return 1 + std::max(depth_of(h, n.zero), depth_of(h, n.one));
}

// The bit for a branch sits at the depth where it is taken. Turning one, zero, one gives path 1 +
// 4 = 5 with length 3. A root that is itself a leaf gets a code of length 0.
void assign_codes(Huffman& h, int node, uint64_t path, int length) {
    const auto& n = h.nodes[node];
    if (n.leaf()) {
        h.codes[n.symbol] = {path, length};
        return;
    }
    assign_codes(h, n.zero, path, length + 1);
    assign_codes(h, n.one, path | (uint64_t{1} << length), length + 1);
}

// Repeatedly joins the two rarest nodes. With counts A 1, B 1 and C 2, A and B are joined first; C
// then pops before the joined node because it is older. C gets the code 0, A gets 1 then 0, and B
// gets 1 then 1. No symbols at all leave root at -1.
Huffman build_once(const std::map<uint32_t, uint64_t>& counts) {
    Huffman h;
    using Item = std::tuple<uint64_t, int, int>;  // count, order, node
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    int order = 0;
    for (const auto& [symbol, count] : counts) {
        h.nodes.push_back({-1, -1, symbol});
        // The running order number is unique, so it settles equal counts and the same input always
        // gives the same tree.
        queue.emplace(count, order++, static_cast<int>(h.nodes.size()) - 1);
    }
    while (queue.size() > 1) {
        auto [ca, oa, a] = queue.top();
        queue.pop();
        auto [cb, ob, b] = queue.top();
        queue.pop();
        h.nodes.push_back({a, b, 0});
        queue.emplace(ca + cb, order++, static_cast<int>(h.nodes.size()) - 1);
    }
    if (!queue.empty()) h.root = std::get<2>(queue.top());
    return h;
}

// Huffman codes no longer than max_depth: counts are flattened until the tree fits.
Huffman build_huffman(std::map<uint32_t, uint64_t> counts, int max_depth) {
    for (;;) {
        Huffman h = build_once(counts);
        if (h.empty()) return h;
        if (depth_of(h, h.root) <= max_depth) {
            assign_codes(h, h.root, 0, 0);
            return h;
        }
        // Halving and adding one keeps every count above zero and drives it towards 1 or 2: 100
        // becomes 51, 26, 14, 8, 5, 3, 2. With counts that close the tree is nearly balanced,
        // which ends the loop.
        for (auto& [symbol, count] : counts) count = count / 2 + 1;
    }
}

constexpr int kByteTreeDepth = 24;
constexpr int kBigTreeDepth = 32;

// Writes the tree in preorder: a 1 for a branch followed by its zero side and one side, or a 0 and
// the 8-bit symbol for a leaf. The order must agree with assign_codes, or the codes would lead to
// other leaves.
void write_byte_node(BitWriter& w, const Huffman& h, int node) {
    const auto& n = h.nodes[node];
    if (n.leaf()) {
        w.put(0, 1);
        w.put(n.symbol, 8);
        return;
    }
    w.put(1, 1);
    write_byte_node(w, h, n.zero);
    write_byte_node(w, h, n.one);
}

// Presence bit, tree, closing bit; an empty tree is written absent.
void write_byte_tree(BitWriter& w, const Huffman& h) {
    if (h.empty()) {
        w.put(0, 1);
        return;
    }
    w.put(1, 1);
    write_byte_node(w, h, h.root);
    w.put(0, 1);
}

void write_byte_code(BitWriter& w, const Huffman& h, uint32_t symbol) {
    // Without a tree the value is known to be 0, so it costs no bits.
    if (h.empty()) return;
    const auto& [path, length] = h.code(symbol);
    w.put_code(path, length);
}

// One of the four video streams: the values in coding order, per frame.
struct BigStream {
    std::map<uint32_t, uint64_t> counts;  // leaf value -> uses; escapes under their own values
    // Placeholder leaf values that stand for the three escapes in the tree; build_trees picks
    // them.
    std::array<uint32_t, 3> escape_values{};
    std::array<uint64_t, 3> escape_uses{};
    // The recent values, newest first. They must change exactly as they do in a reader, or the
    // escapes would mean something else there.
    std::array<uint32_t, 3> last{};
    Huffman tree;
    Huffman low, high;

    bool used() const {
        return !counts.empty() || escape_uses[0] || escape_uses[1] || escape_uses[2];
    }
};

// A symbol to write: the stream and either a literal value or escape i (as 0x10000 + i).
struct Symbol {
    uint8_t stream;
    uint32_t value;
};

constexpr uint32_t kEscapeBase = 0x10000;

class VideoCoder {
  public:
    // Turns a value into a literal or an escape and records its use.
    void add(std::vector<Symbol>& out, int s, uint32_t value) {
        BigStream& st = streams[s];
        uint32_t symbol = value;
        // The first match wins, so the lowest slot is used when a value is held twice. In a new
        // frame the values 5, 5, 7, 5 become literal 5, escape 0, literal 7, escape 1.
        for (uint32_t i = 0; i < 3; ++i) {
            if (st.last[i] == value) {
                symbol = kEscapeBase + i;
                ++st.escape_uses[i];
                break;
            }
        }
        if (symbol < kEscapeBase) ++st.counts[value];
        // A repeat of the newest value leaves the list alone. Any other value moves to the front
        // and the oldest drops out, even if the value was already held: after 5, 7, 5 the list is
        // 5, 7, 5.
        if (st.last[0] != value) {
            st.last[2] = st.last[1];
            st.last[1] = st.last[0];
            st.last[0] = value;
        }
        out.push_back({static_cast<uint8_t>(s), symbol});
    }
    // Every frame starts with three zeros, so a 0 as the first value of a stream is already an
    // escape.
    void new_frame() {
        for (BigStream& s : streams) s.last = {0, 0, 0};
    }

    // Must run after all frames have gone through add and before anything is written, since counts
    // and escapes have to be final.
    void build_trees() {
        for (BigStream& st : streams) {
            if (!st.used()) continue;
            // Escape leaves carry values that no literal leaf has.
            uint32_t candidate = 0xFFFF;
            // Searches down from 0xFFFF past values in use. If 0xFFFF is a literal, the escapes
            // become 0xFFFE, 0xFFFD and 0xFFFC, provided those are free.
            for (int i = 0; i < 3; ++i) {
                while (st.counts.count(candidate)) --candidate;
                st.escape_values[i] = candidate--;
            }
            std::map<uint32_t, uint64_t> leaves = st.counts;
            // All three escapes get a leaf even when unused, because their values are always
            // written with the tree; a count of 1 makes such a leaf cheap to place deep.
            for (int i = 0; i < 3; ++i)
                leaves[st.escape_values[i]] = std::max<uint64_t>(1, st.escape_uses[i]);
            st.tree = build_huffman(leaves, kBigTreeDepth);
            std::map<uint32_t, uint64_t> lows, highs;
            // Leaf values are themselves written as two coded bytes. The count here is per leaf
            // and not per use, as each leaf is written just once.
            for (const auto& [v, c] : leaves) {
                ++lows[v & 0xFF];
                ++highs[v >> 8];
            }
            // A byte that is 0 in every leaf needs no tree: an absent tree decodes as 0.
            if (!(lows.size() == 1 && lows.begin()->first == 0))
                st.low = build_huffman(lows, kByteTreeDepth);
            if (!(highs.size() == 1 && highs.begin()->first == 0))
                st.high = build_huffman(highs, kByteTreeDepth);
        }
    }

    // Same preorder as the byte trees, but a leaf holds the low byte and then the high byte, each
    // coded with its own byte tree.
    void write_big_node(BitWriter& w, const BigStream& st, int node) const {
        const auto& n = st.tree.nodes[node];
        if (n.leaf()) {
            w.put(0, 1);
            write_byte_code(w, st.low, n.symbol & 0xFF);
            write_byte_code(w, st.high, n.symbol >> 8);
            return;
        }
        w.put(1, 1);
        write_big_node(w, st, n.zero);
        write_big_node(w, st, n.one);
    }

    // The byte trees come before the big tree because its leaves need them. An unused stream is a
    // single 0 bit.
    void write_trees(BitWriter& w) const {
        for (const BigStream& st : streams) {
            if (!st.used()) {
                w.put(0, 1);
                continue;
            }
            w.put(1, 1);
            write_byte_tree(w, st.low);
            write_byte_tree(w, st.high);
            for (uint32_t e : st.escape_values) w.put(e, 16);
            write_big_node(w, st, st.tree.root);
            w.put(0, 1);
        }
    }

    // Entries of each big tree, counted as the published decoders size their tables.
    uint32_t table_bytes(int s) const {
        const BigStream& st = streams[s];
        return st.used() ? static_cast<uint32_t>(4 * (st.tree.node_count() + 3)) : 0;
    }

    void write_symbol(BitWriter& w, const Symbol& sym) const {
        const BigStream& st = streams[sym.stream];
        // An escape is swapped for its placeholder here, since the placeholders were unknown while
        // the symbols were collected.
        const uint32_t leaf =
            sym.value >= kEscapeBase ? st.escape_values[sym.value - kEscapeBase] : sym.value;
        const auto& [path, length] = st.tree.code(leaf);
        w.put_code(path, length);
    }

    std::array<BigStream, 4> streams;  // block map, block colour, full block, block type
};

enum Stream { kMap = 0, kColour = 1, kFull = 2, kType = 3 };

// Gives the index of the longest run that fits. Indexes 0 to 58 mean 1 to 59 blocks, and 59 to 63
// mean 128 to 2048, so a run of 200 is split into 128, 59 and 13. The length must be at least 1.
int run_index(int length) {
    static constexpr int kLong[] = {2048, 1024, 512, 256, 128};
    for (int i = 0; i < 5; ++i)
        if (length >= kLong[i]) return 63 - i;
    return std::min(length, 59) - 1;
}
int run_blocks(int index) {
    return index < 59 ? index + 1 : 128 << (index - 59);
}

struct Block {
    int kind;  // 0 two colours, 1 full, 2 unchanged, 3 solid
    std::array<uint8_t, 16> px;
};

// Symbols of one frame's video, in the order they are written.
std::vector<Symbol> code_video(VideoCoder& coder, int width, int height,
                               const std::vector<uint8_t>& pixels,
                               const std::vector<uint8_t>* previous, SmkStats& stats) {
    coder.new_frame();
    const int bw = width / 4, bh = height / 4;
    std::vector<Block> blocks;
    blocks.reserve(static_cast<size_t>(bw * bh));
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            Block b{};
            bool same = previous != nullptr;
            std::set<uint8_t> colours;
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 4; ++x) {
                    const size_t at = static_cast<size_t>(by * 4 + y) * width + bx * 4 + x;
                    b.px[y * 4 + x] = pixels[at];
                    colours.insert(pixels[at]);
                    if (previous && (*previous)[at] != pixels[at]) same = false;
                }
            }
            // Unchanged wins over the other kinds since it needs no further data. The first frame
            // has no predecessor, so it never gets that kind.
            b.kind = same ? 2 : colours.size() == 1 ? 3 : colours.size() == 2 ? 0 : 1;
            ++stats.blocks[b.kind];
            blocks.push_back(b);
        }
    }
    std::vector<Symbol> out;
    size_t i = 0;
    while (i < blocks.size()) {
        // Stays bound to the first block of the run while i moves on below.
        const Block& first = blocks[i];
        // Solid blocks join a run only if their colour matches, because the run's type word has
        // room for one colour.
        size_t j = i + 1;
        while (j < blocks.size() && blocks[j].kind == first.kind &&
               (first.kind != 3 || blocks[j].px[0] == first.px[0]))
            ++j;
        int left = static_cast<int>(j - i);
        while (left > 0) {
            const int index = run_index(left);
            const int count = run_blocks(index);
            const uint32_t colour = first.kind == 3 ? first.px[0] : 0;
            // Kind is in bits 0 and 1, run index in bits 2 to 7, colour in the high byte. Five
            // solid blocks of colour 7 give 3 + (4 << 2) + 0x700 = 0x713.
            coder.add(out, kType, static_cast<uint32_t>(first.kind) | (index << 2) | (colour << 8));
            for (int k = 0; k < count; ++k, ++i) {
                const Block& b = blocks[i];
                if (b.kind == 0) {
                    // The block's first pixel decides which colour is the low one, so bit 0 of the
                    // map is always clear.
                    const uint8_t low = b.px[0];
                    uint8_t high = low;
                    for (uint8_t p : b.px)
                        if (p != low) high = p;
                    uint32_t map = 0;
                    for (int p = 0; p < 16; ++p)
                        if (b.px[p] == high) map |= 1u << p;
                    coder.add(out, kColour, low | (high << 8));
                    coder.add(out, kMap, map);
                } else if (b.kind == 1) {
                    for (int y = 0; y < 4; ++y) {
                        // Each row goes out as two pairs, the right pair before the left one.
                        coder.add(out, kFull, b.px[y * 4 + 2] | (b.px[y * 4 + 3] << 8));
                        coder.add(out, kFull, b.px[y * 4] | (b.px[y * 4 + 1] << 8));
                    }
                }
            }
            left -= count;
        }
    }
    return out;
}

// Drops the low two bits, so 255 becomes 63, and colours differing only in those bits count as
// equal.
std::array<uint8_t, 768> six_bit(const std::array<uint8_t, 768>& rgb) {
    std::array<uint8_t, 768> p{};
    for (size_t i = 0; i < 768; ++i) p[i] = rgb[i] >> 2;
    return p;
}

// Palette chunk turning `old` into `now` (both 6-bit): skips, copies from the old palette and
// new colours, covering all 256 entries; padded to whole 4-byte units.
std::vector<uint8_t> palette_chunk(const std::array<uint8_t, 768>& old,
                                   const std::array<uint8_t, 768>& now, SmkStats& stats) {
    // Entry a of the new palette against entry b of the old one; copies therefore read the old
    // palette even where entries were already replaced.
    auto same = [&](int a, int b) { return std::memcmp(&now[a * 3], &old[b * 3], 3) == 0; };
    std::vector<uint8_t> cmd;
    int i = 0;
    while (i < 256) {
        // Skips are tried first: one byte covers up to 128 entries.
        if (same(i, i)) {
            int n = 1;
            while (i + n < 256 && n < 128 && same(i + n, i + n)) ++n;
            cmd.push_back(static_cast<uint8_t>(0x80 | (n - 1)));
            ++stats.palette_skips;
            i += n;
            continue;
        }
        int best = 0, best_source = 0;
        for (int s = 0; s < 256; ++s) {
            int n = 0;
            while (n < 64 && i + n < 256 && s + n < 256 && same(i + n, s + n)) ++n;
            // Strictly greater keeps the lowest source among equal lengths. If entries 17 to 79
            // took over the colours of 16 to 78, the command is 0x7E with source 16.
            if (n > best) {
                best = n;
                best_source = s;
            }
        }
        if (best > 0) {
            cmd.push_back(static_cast<uint8_t>(0x40 | (best - 1)));
            cmd.push_back(static_cast<uint8_t>(best_source));
            ++stats.palette_copies;
            i += best;
        } else {
            // Three 6-bit components. The first byte is below 0x40, which tells it apart from a
            // skip or a copy.
            cmd.insert(cmd.end(), &now[i * 3], &now[i * 3] + 3);
            ++stats.palette_colours;
            ++i;
        }
    }
    // Adds the length byte and rounds up: 10 command bytes take 3 units. The worst case, 256 new
    // colours, is 768 bytes or 193 units.
    const size_t units = (cmd.size() + 1 + 3) / 4;
    if (units > 255) throw std::logic_error("smk: palette chunk too long");
    std::vector<uint8_t> chunk(units * 4, 0);
    chunk[0] = static_cast<uint8_t>(units);
    std::copy(cmd.begin(), cmd.end(), chunk.begin() + 1);
    return chunk;
}

void put_u32le(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}
void append_u32le(std::vector<uint8_t>& v, uint32_t x) {
    v.resize(v.size() + 4);
    put_u32le(v, v.size() - 4, x);
}

// One audio chunk (without the leading length) for the given values.
std::vector<uint8_t> audio_chunk(const SmkAudio& a, const int16_t* values, size_t count) {
    const bool sixteen = a.bits == 16;
    const int channels = a.channels;
    std::vector<uint32_t> v(count);  // as stored: 16-bit signed, or unsigned 8-bit
    for (size_t i = 0; i < count; ++i) {
        const auto s = static_cast<uint16_t>(values[i]);
        // Keeps the top byte and flips its sign bit: -32768 becomes 0, 0 becomes 128 and 32767
        // becomes 255.
        v[i] = sixteen ? s : ((s >> 8) ^ 0x80);
    }
    std::vector<uint8_t> out;
    if (!a.compressed) {
        for (uint32_t x : v) {
            out.push_back(static_cast<uint8_t>(x));
            if (sixteen) out.push_back(static_cast<uint8_t>(x >> 8));
        }
        return out;
    }
    // The unpacked size in bytes, over all channels.
    append_u32le(out, static_cast<uint32_t>(count * (sixteen ? 2 : 1)));
    const uint32_t mask = sixteen ? 0xFFFF : 0xFF;
    const int trees_per_channel = sixteen ? 2 : 1;
    std::vector<std::map<uint32_t, uint64_t>> counts(
        static_cast<size_t>(channels * trees_per_channel));
    std::vector<uint32_t> deltas(count);
    // The first value of each channel is stored whole, so deltas start after them. Masking makes
    // them wrap: going from 5 to 3 gives 0xFFFE in 16 bits.
    for (size_t i = static_cast<size_t>(channels); i < count; ++i) {
        const size_t ch = i % channels;
        deltas[i] = (v[i] - v[i - channels]) & mask;
        if (sixteen) {
            ++counts[2 * ch][deltas[i] & 0xFF];
            ++counts[2 * ch + 1][deltas[i] >> 8];
        } else {
            ++counts[ch][deltas[i]];
        }
    }
    BitWriter w;
    w.put(1, 1);  // data present
    w.put(channels == 2 ? 1 : 0, 1);
    w.put(sixteen ? 1 : 0, 1);
    std::vector<Huffman> trees;
    for (auto& c : counts) {
        // A chunk holding only the first values has no deltas; one made-up leaf keeps the tree
        // present.
        if (c.empty()) c[0] = 1;
        trees.push_back(build_huffman(c, kByteTreeDepth));
        write_byte_tree(w, trees.back());
    }
    // The last channel's start value comes first. The deltas below go in normal interleaved order.
    for (int ch = channels - 1; ch >= 0; --ch) {
        const uint32_t first = static_cast<size_t>(ch) < count ? v[static_cast<size_t>(ch)] : 0;
        if (sixteen) {
            w.put(first >> 8, 8);  // stored byte-swapped
            w.put(first & 0xFF, 8);
        } else {
            w.put(first, 8);
        }
    }
    for (size_t i = static_cast<size_t>(channels); i < count; ++i) {
        const size_t ch = i % channels;
        if (sixteen) {
            write_byte_code(w, trees[2 * ch], deltas[i] & 0xFF);
            write_byte_code(w, trees[2 * ch + 1], deltas[i] >> 8);
        } else {
            write_byte_code(w, trees[ch], deltas[i]);
        }
    }
    out.insert(out.end(), w.bytes().begin(), w.bytes().end());
    return out;
}

}  // namespace

std::vector<uint8_t> write_smk(const SmkOptions& o, const std::vector<SmkFrame>& input,
                               const SmkAudio* audio, SmkStats* stats_out) {
    SmkStats stats;
    const size_t pixels = static_cast<size_t>(o.width) * static_cast<size_t>(o.height);
    for (const SmkFrame& f : input)
        if (f.pixels.size() != pixels) throw std::invalid_argument("smk: frame of the wrong size");
    std::vector<const SmkFrame*> frames;
    for (const SmkFrame& f : input) frames.push_back(&f);
    // The ring frame repeats the first picture and is coded as a change from the last one, so
    // playback can loop. It gets a size and a type byte, but the header's frame count leaves it
    // out.
    if (o.ring_frame && !input.empty()) frames.push_back(&input[0]);
    const size_t n = frames.size();
    const bool has_audio = audio && !audio->samples.empty() && audio->channels >= 1 &&
                           audio->channels <= 2 && (audio->bits == 8 || audio->bits == 16);

    VideoCoder coder;
    std::vector<std::vector<Symbol>> video(n);
    for (size_t f = 0; f < n; ++f)
        video[f] = code_video(coder, o.width, o.height, frames[f]->pixels,
                              f ? &frames[f - 1]->pixels : nullptr, stats);
    coder.build_trees();
    BitWriter tree_bits;
    coder.write_trees(tree_bits);
    std::vector<uint8_t> trees = std::move(tree_bits.bytes());

    std::vector<std::vector<uint8_t>> data(n);
    std::vector<uint8_t> types(n, 0);
    std::array<uint8_t, 768> previous{};
    uint32_t largest_audio = 0;
    for (size_t f = 0; f < n; ++f) {
        std::vector<uint8_t>& d = data[f];
        const std::array<uint8_t, 768> now = six_bit(frames[f]->palette);
        // The first frame gets a palette chunk even when it equals the black starting palette.
        if (f == 0 || now != previous) {
            types[f] |= 1;
            d = palette_chunk(previous, now, stats);
            previous = now;
        }
        if (has_audio && f < input.size()) {
            const size_t total = audio->samples.size() / audio->channels;
            // Neighbouring frames share a boundary, so rounding loses nothing: 100 values over 3
            // frames split at 0, 33, 66 and 100.
            const size_t from = total * f / input.size(), to = total * (f + 1) / input.size();
            if (to > from) {
                const std::vector<uint8_t> chunk =
                    audio_chunk(*audio, audio->samples.data() + from * audio->channels,
                                (to - from) * audio->channels);
                types[f] |= 2;
                // The stored length includes its own four bytes.
                append_u32le(d, static_cast<uint32_t>(chunk.size() + 4));
                d.insert(d.end(), chunk.begin(), chunk.end());
                largest_audio = std::max(largest_audio, static_cast<uint32_t>(chunk.size()));
                ++stats.audio_chunks;
            }
        }
        BitWriter w;
        for (const Symbol& s : video[f]) coder.write_symbol(w, s);
        d.insert(d.end(), w.bytes().begin(), w.bytes().end());
        // Whole 4-byte units leave the low two bits of the size free; the size table uses bit 0 to
        // mark the first frame.
        d.resize((d.size() + 3) & ~size_t{3}, 0);
    }

    // The fixed header is 104 bytes; fields not set below stay zero.
    std::vector<uint8_t> out(104, 0);
    std::memcpy(out.data(), "SMK2", 4);
    put_u32le(out, 4, static_cast<uint32_t>(o.width));
    put_u32le(out, 8, static_cast<uint32_t>(o.height));
    put_u32le(out, 12, static_cast<uint32_t>(input.size()));
    put_u32le(out, 16, static_cast<uint32_t>(o.rate_field));
    put_u32le(out, 20, o.ring_frame ? 1u : 0u);
    if (has_audio) put_u32le(out, 24, largest_audio);
    put_u32le(out, 52, static_cast<uint32_t>(trees.size()));
    for (int s = 0; s < 4; ++s) put_u32le(out, 56 + 4 * s, coder.table_bytes(s));
    if (has_audio) {
        uint32_t info = (1u << 30) | (static_cast<uint32_t>(audio->rate) & 0xFFFFFF);
        if (audio->compressed) info |= 1u << 31;
        if (audio->bits == 16) info |= 1u << 29;
        if (audio->channels == 2) info |= 1u << 28;
        put_u32le(out, 72, info);
    }
    for (size_t f = 0; f < n; ++f)
        append_u32le(out, static_cast<uint32_t>(data[f].size()) | (f == 0 ? 1u : 0u));
    out.insert(out.end(), types.begin(), types.end());
    out.insert(out.end(), trees.begin(), trees.end());
    for (const auto& d : data) out.insert(out.end(), d.begin(), d.end());
    for (const BigStream& st : coder.streams)
        for (int i = 0; i < 3; ++i) stats.escapes[i] += st.escape_uses[i];
    if (stats_out) *stats_out = stats;
    return out;
}

}  // namespace z8::demo
