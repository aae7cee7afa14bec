// Linked into every test program: a fatal report or start-up error inside a test (a death test's
// child, a game process the test starts) must never wait on a message box for a click.
#include <cstdlib>

#include "platform/fatal.h"

namespace {

const bool g_no_message_box = [] { return setenv(z8::kNoMessageBoxVariable, "1", 1) == 0; }();

}  // namespace
