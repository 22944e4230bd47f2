// A local folder standing for the import share of every device address
// (--share-dir): a share mounted by the system, or the simulator's folder.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/share_fs.h"

namespace velmora {

std::unique_ptr<ShareFs> MakeLocalFolderShareFs(std::filesystem::path root);

}  // namespace velmora
