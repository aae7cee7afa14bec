// Placeholder until the WAV writer lands: the disc has no sounds yet.
#include "demo/demo.h"

namespace z8::demo {
void add_sounds(DemoDisc&) {}
}  // namespace z8::demo
