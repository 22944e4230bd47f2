// The import share over SMB through libsmbclient: smb://<host>/import/<name>.
#pragma once

#include <memory>

#include "platform/share_fs.h"

namespace velmora {

std::unique_ptr<ShareFs> MakeSmbShareFs(const ShareConfig& config);

}  // namespace velmora
