// Placeholder until the Smacker writer lands: the disc has no movies yet.
#include "demo/demo.h"

namespace z8::demo {
void add_movies(DemoDisc&) {}
}  // namespace z8::demo
