// Tables of the shell's built-in commands, by area.
#pragma once

#include <vector>

#include "shell.h"

namespace velmora::sim {

const std::vector<CommandEntry>& FileCommands();
const std::vector<CommandEntry>& SystemCommands();

}  // namespace velmora::sim
