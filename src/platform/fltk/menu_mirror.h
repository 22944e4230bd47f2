// The two menu bars of the model as FLTK menu arrays. Texts are shown as they
// are ('/', '&', '_', '@' and leading blanks included), item states by number.
#pragma once

#include <FL/Fl_Menu_Item.H>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/toolkit_model.h"

namespace velmora::fltk {

class MenuArray {
 public:
  // `picked` is called with the item number.
  void Build(const MenuBar& bar, Fl_Callback* picked);
  void ApplyEnabled(const std::map<int, MenuItemState>& items);
  Fl_Menu_Item* items() { return items_.empty() ? nullptr : items_.data(); }

 private:
  void Add(const std::vector<MenuNode>& nodes, Fl_Callback* picked);
  std::vector<Fl_Menu_Item> items_;
  std::deque<std::string> texts_;  // stable storage for the labels
};

bool SameMenus(const MenuBar& a, const MenuBar& b);

}  // namespace velmora::fltk
