// INI text reader and writer: never crash, and a value just set always reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "xvga/ini_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    static constexpr std::string_view kSections[] = {"GAME", "CONTROL", "OPTION", "", "G"};
    static constexpr std::string_view kKeys[] = {"TIJD", "RACE_KLAAR", "KEY_LINKS", "", "A"};
    int32_t value = static_cast<int32_t>(size * 2654435761u);
    for (std::string_view section : kSections) {
        for (std::string_view key : kKeys) {
            z8::ini_read_value(text, section, key);
            std::string written = z8::ini_set_value(text, section, key, value);
            if (z8::ini_read_value(written, section, key) != value) std::abort();
        }
    }
    // The text itself as a name: any bytes, including line breaks, brackets and "=".
    z8::ini_read_value(text, text, text);
    z8::ini_set_value(text, text.substr(0, size / 2), text.substr(size / 2), value);
    z8::parse_ini_integer(text);
    return 0;
}
