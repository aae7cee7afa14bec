// RIFF WAVE writer: a "fmt " chunk for PCM and one "data" chunk, padded to an even length.
#include "demo/wav_writer.h"

#include <stdexcept>
#include <string_view>

namespace z8::demo {

namespace {

// Emits the low `bytes` bytes of the value, least significant first as RIFF requires; higher bits
// are dropped.
void put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void tag(std::vector<uint8_t>& out, std::string_view four) {
    out.insert(out.end(), four.begin(), four.end());
}

}  // namespace

// Samples are interleaved and counted across channels. An empty span still gives a valid 44-byte
// file.
std::vector<uint8_t> write_wav(std::span<const int16_t> samples, int rate, int channels, int bits) {
    if ((bits != 8 && bits != 16) || channels < 1 || channels > 2 || rate <= 0)
        throw std::invalid_argument("wav: unsupported format");
    const auto block = static_cast<uint32_t>(channels * bits / 8);
    const auto data_bytes = static_cast<uint32_t>(samples.size() * (bits / 8));
    std::vector<uint8_t> out;
    out.reserve(44 + data_bytes + 1);
    tag(out, "RIFF");
    // Counts what follows this field: 36 header bytes, the data and its pad. Three 8-bit samples
    // give 36 + 3 + 1 = 40.
    put(out, 36 + data_bytes + (data_bytes & 1), 4);
    tag(out, "WAVE");
    tag(out, "fmt ");
    put(out, 16, 4);
    put(out, 1, 2);  // PCM
    put(out, static_cast<uint32_t>(channels), 2);
    put(out, static_cast<uint32_t>(rate), 4);
    put(out, static_cast<uint32_t>(rate) * block, 4);
    put(out, block, 2);
    put(out, static_cast<uint32_t>(bits), 2);
    tag(out, "data");
    // Leaves out the pad byte, which readers such as read_wav_data skip by the size's low bit.
    put(out, data_bytes, 4);
    for (int16_t s : samples) {
        // 8-bit WAV is unsigned, so flipping the high byte's top bit maps -32768 to 0 and 0 to
        // 128.
        if (bits == 16)
            put(out, static_cast<uint16_t>(s), 2);
        else
            out.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) ^ 0x80));
    }
    if (data_bytes & 1) out.push_back(0);
    return out;
}

}  // namespace z8::demo
