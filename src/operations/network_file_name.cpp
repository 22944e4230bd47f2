#include "operations/network_file_name.h"

namespace velmora {

std::string NetworkConfigFileName(std::string_view chosen) {
  std::string name(chosen);
  if (!name.ends_with("config")) name += ".config";
  return name;
}

}  // namespace velmora
