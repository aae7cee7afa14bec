// Bounds-checked little-endian reading over a byte span, shared by every reader of game data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace z8 {

using Bytes = std::span<const uint8_t>;

// Reads at a position inside a span; every read first asks whether there is room.
class ByteCursor {
public:
    explicit ByteCursor(Bytes data, size_t pos = 0) : data_(data), pos_(pos) {}

    size_t pos() const { return pos_; }
    size_t size() const { return data_.size(); }
    size_t left() const { return pos_ <= data_.size() ? data_.size() - pos_ : 0; }
    bool has(size_t n) const { return n <= left(); }
    void seek(size_t pos) { pos_ = pos; }
    bool skip(size_t n) {
        if (!has(n)) return false;
        pos_ += n;
        return true;
    }

    std::optional<uint8_t> u8() { return has(1) ? std::optional<uint8_t>(data_[pos_++]) : std::nullopt; }
    std::optional<uint16_t> u16() {
        if (!has(2)) return std::nullopt;
        uint16_t v = get_u16(data_, pos_);
        pos_ += 2;
        return v;
    }
    std::optional<uint32_t> u32() {
        if (!has(4)) return std::nullopt;
        uint32_t v = get_u32(data_, pos_);
        pos_ += 4;
        return v;
    }
    std::optional<int16_t> i16() {
        auto v = u16();
        return v ? std::optional<int16_t>(static_cast<int16_t>(*v)) : std::nullopt;
    }
    std::optional<int32_t> i32() {
        auto v = u32();
        return v ? std::optional<int32_t>(static_cast<int32_t>(*v)) : std::nullopt;
    }
    std::optional<float> f32() {
        auto v = u32();
        if (!v) return std::nullopt;
        float f;
        std::memcpy(&f, &*v, 4);
        return f;
    }
    // A view of the next n bytes, or nothing when they are not all there.
    std::optional<Bytes> take(size_t n) {
        if (!has(n)) return std::nullopt;
        Bytes v = data_.subspan(pos_, n);
        pos_ += n;
        return v;
    }

    // Unchecked helpers for callers that have already checked the range.
    static uint16_t get_u16(Bytes d, size_t at) {
        return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
    }
    static uint32_t get_u32(Bytes d, size_t at) {
        return static_cast<uint32_t>(d[at]) | (static_cast<uint32_t>(d[at + 1]) << 8) |
               (static_cast<uint32_t>(d[at + 2]) << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
    }

private:
    Bytes data_;
    size_t pos_;
};

// Little-endian writers for records and for the demo disc's formats.
inline void put_u16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put_u32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace z8
