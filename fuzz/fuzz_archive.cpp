// Fuzzes the file and sprite archive parsers. The first two bytes give the index's length; the
// index follows, the rest is the data file.
#include <cstdlib>

#include "res/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    z8::ByteCursor cur(z8::Bytes(data, size));
    auto index_size = cur.u16();
    if (!index_size) return 0;
    z8::Bytes index = cur.take(std::min<size_t>(*index_size, cur.left())).value();
    z8::Bytes img = cur.take(cur.left()).value();

    if (auto files = z8::parse_rcs_archive(index, std::vector<uint8_t>(img.begin(), img.end()))) {
        const auto* begin = files->data.data();
        const auto* end = begin + files->data.size();
        for (const z8::RcsEntry& e : files->entries) {
            if (auto view = files->get(e.name)) {
                if (!view->empty() && (view->data() < begin || view->data() + view->size() > end)) {
                    std::abort();
                }
            }
        }
    }
    if (auto sprites = z8::parse_sprite_archive(index, img)) {
        for (const z8::Sprite& s : sprites->sprites) {
            if (s.pixels.size() != uint64_t{s.width} * s.height) std::abort();
        }
    }
    return 0;
}
