// The two menu bars of the main window: menu 1 German, menu 2 English.
#pragma once

#include "platform/toolkit.h"

namespace velmora {

MenuBar GermanMenu();
MenuBar EnglishMenu();

}  // namespace velmora
