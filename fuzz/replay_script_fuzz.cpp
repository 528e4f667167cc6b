// Whole replay scripts as text, through replay::play: whatever the script,
// playing it neither crashes nor hangs, and it ends with status 0 or, for a
// malformed line, 2 with a message.
#include <sstream>
#include <string>

#include "fuzz/harness.h"
#include "tools/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  std::ostringstream err;
  const int status = replay::play(script, out, err);
  if (status != 0 && status != 2) harness::broken("replay::play returned " + std::to_string(status));
  if ((status == 2) == err.str().empty())
    harness::broken("status " + std::to_string(status) + " with error '" + err.str() + "'");
  return 0;
}
