// The batch runner's reader on any bytes: it accepts or refuses, never runs past its input, and
// every jump it accepts lands on a label.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "setup/batch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const setup::batch::Parsed parsed = setup::batch::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed.ok) return 0;
  const auto& commands = parsed.script.commands;
  for (const auto& c : commands) {
    if (c.op != setup::batch::Op::Goto && c.op != setup::batch::Op::IfExistGoto) continue;
    if (c.target < 0 || static_cast<size_t>(c.target) >= commands.size() ||
        commands[static_cast<size_t>(c.target)].op != setup::batch::Op::Label)
      std::abort();
  }
  return 0;
}
