/*
 * Flattens a menu tree into the contiguous Fl_Menu_Item array FLTK reads, with each submenu closed
 * by an empty item, and later turns items on or off by their number. Labels live in a deque, so
 * the char pointers held by the items stay valid as more labels are added.
 */
#include "platform/fltk/menu_mirror.h"
#include "platform/fltk/display_text.h"
#include "platform/fltk/look.h"

#include <cstdint>

namespace velmora::fltk {

void MenuArray::Build(const MenuBar& bar, Fl_Callback* picked) {
  items_.clear();
  texts_.clear();
  Add(bar, picked);
  // The empty item ends the top level; FLTK stops reading there.
  items_.push_back(Fl_Menu_Item{});
}

void MenuArray::Add(const std::vector<MenuNode>& nodes, Fl_Callback* picked) {
  for (const auto& node : nodes) {
    if (node.type == MenuNode::Type::Separator) {
      // FLTK draws a separator as a line under the item before it.
      if (!items_.empty() && items_.back().text) items_.back().flags |= FL_MENU_DIVIDER;
      continue;
    }
    Fl_Menu_Item item{};
    texts_.push_back(ForDisplay(node.text));
    item.text = texts_.back().c_str();
    item.labeltype_ = kLiteralLabel;
    item.labelsize_ = kTextSize;
    if (node.type == MenuNode::Type::Submenu) {
      item.flags = FL_SUBMENU;
      items_.push_back(item);
      Add(node.children, picked);
      items_.push_back(Fl_Menu_Item{});  // end of the submenu
    } else {
      item.callback_ = picked;
      // The item number travels in user_data_ as an integer, so the callback and ApplyEnabled can
      // read it back.
      item.user_data_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(node.item));
      items_.push_back(item);
    }
  }
}

void MenuArray::ApplyEnabled(const std::map<int, MenuItemState>& items) {
  for (auto& item : items_) {
    if (!item.text || (item.flags & FL_SUBMENU) || !item.callback_) continue;
    const int number = static_cast<int>(reinterpret_cast<std::intptr_t>(item.user_data_));
    auto it = items.find(number);
    // Items that are absent from the state map stay enabled.
    const bool enabled = it == items.end() || it->second.enabled;
    enabled ? item.activate() : item.deactivate();
  }
}

namespace {
bool SameNodes(const std::vector<MenuNode>& a, const std::vector<MenuNode>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].type != b[i].type || a[i].text != b[i].text || a[i].item != b[i].item) return false;
    if (!SameNodes(a[i].children, b[i].children)) return false;
  }
  return true;
}
}  // namespace

bool SameMenus(const MenuBar& a, const MenuBar& b) { return SameNodes(a, b); }

}  // namespace velmora::fltk
