/*
 * CMenu holds its entries as flags, command code and text, and makes a QMenu only inside
 * TrackPopup, building a fresh one for each showing and mapping the chosen action back to its code
 * through the action's data. Lookups by command skip separators and take the first match; lookups
 * by position index the list directly.
 */
#include "platform/ui/Menu.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const char* lpszNewItem) {
  if ((nFlags & MF_SEPARATOR) != 0) {
    // Separators keep no code or text, so GetMenuItemID reports 0 for them.
    m_items.push_back({nFlags, 0, {}});
  } else {
    m_items.push_back({nFlags, nIDNewItem, lpszNewItem != nullptr ? lpszNewItem : ""});
  }
  return TRUE;
}

UINT CMenu::GetMenuItemCount() const { return UINT(m_items.size()); }

UINT CMenu::GetMenuItemID(int nPos) const {
  if (nPos < 0 || std::size_t(nPos) >= m_items.size()) {
    return UINT(-1);
  }
  return UINT(m_items[std::size_t(nPos)].id);
}

const CMenu::Item* CMenu::Find(UINT nIDItem, UINT nFlags) const {
  if ((nFlags & MF_BYPOSITION) != 0) {
    return nIDItem < m_items.size() ? &m_items[nIDItem] : nullptr;
  }
  for (const Item& item : m_items) {
    if ((item.flags & MF_SEPARATOR) == 0 && item.id == nIDItem) {
      return &item;
    }
  }
  return nullptr;
}

int CMenu::GetMenuString(UINT nIDItem, std::string& rString, UINT nFlags) const {
  const Item* item = Find(nIDItem, nFlags);
  rString = item != nullptr ? item->text : std::string();
  return int(rString.size());
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
  const Item* item = Find(nID, nFlags);
  return item != nullptr ? item->flags : UINT(-1);
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
  // nEnable goes to Find whole, so its MF_BYPOSITION bit also picks how the entry is looked up.
  auto* item = const_cast<Item*>(Find(nIDEnableItem, nEnable));
  if (item == nullptr) {
    return UINT(-1);
  }
  const UINT previous = item->flags & (MF_GRAYED | MF_DISABLED);
  // Only the grey and disabled bits change; the previous ones come back, 0 for an entry that was
  // enabled.
  item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (nEnable & (MF_GRAYED | MF_DISABLED));
  return previous;
}

UINT CMenu::TrackPopup(const QPoint& globalPos, QWidget* owner) const {
  QMenu menu(owner);
  for (const Item& item : m_items) {
    if ((item.flags & MF_SEPARATOR) != 0) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(QString::fromUtf8(item.text));
    action->setData(QVariant::fromValue<qulonglong>(item.id));
    action->setEnabled((item.flags & (MF_GRAYED | MF_DISABLED)) == 0);
  }
  const QAction* chosen = menu.exec(globalPos);
  // 0 when the menu is dismissed; greyed entries are disabled actions and cannot be chosen.
  return chosen != nullptr ? UINT(chosen->data().toULongLong()) : 0;
}
