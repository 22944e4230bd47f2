/*
 * Picks the implementation: a set localDir selects the local folder, anything else SMB.
 */
#include "platform/share_fs.h"

#include "platform/share_local.h"
#include "platform/share_smb.h"

namespace velmora {

std::unique_ptr<ShareFs> MakeShareFs(const ShareConfig& config) {
  if (config.localDir) return MakeLocalFolderShareFs(*config.localDir);
  return MakeSmbShareFs(config);
}

}  // namespace velmora
