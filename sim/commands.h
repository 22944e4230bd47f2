// Tables of the shell's built-in commands, by area.
#pragma once

#include <vector>

#include "shell.h"

namespace velmora::sim {

const std::vector<CommandEntry>& FileCommands();
const std::vector<CommandEntry>& SystemCommands();
const std::vector<CommandEntry>& ArchiveCommands();
// Programs the PC places in the import folder; run only by their path there.
const std::vector<CommandEntry>& ShippedPrograms();

}  // namespace velmora::sim
