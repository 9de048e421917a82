/*
 * Message-map lookup for command targets. CCmdTarget's own table holds only the closing entry.
 * FindMessageEntry starts at the object's most derived map and follows pfnGetBaseMap through each
 * base, returning the first match. OnCmdMsg uses that search for WM_COMMAND and calls the handler
 * with the id and code packed into wParam.
 */
#include "platform/ui/CmdTarget.h"

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn != nullptr; ++e) {
      if (e->nMessage != nMessage) {
        continue;
      }
      // Commands must match both code and id, so a BN_CLICKED entry never answers CN_COMMAND for
      // the same id.
      if (nMessage == WM_COMMAND && (e->nCode != nCode || e->nID != nID)) {
        continue;
      }
      return e;
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode) {
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_COMMAND, UINT(nCode), nID);
  if (entry == nullptr) {
    return FALSE;
  }
  entry->pfn(this, WM_COMMAND, MAKEWPARAM(WORD(nID), WORD(nCode)), 0);
  return TRUE;
}
