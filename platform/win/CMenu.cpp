/*
 * Keeps the menu as a plain vector and builds a Qt menu from it only while a popup is open. Text
 * and state lookups share Find. A state set by EnableMenuItem therefore shows at the next
 * TrackPopup.
 */
#include "platform/win/CMenu.h"

#include <QAction>
#include <QMenu>

#include "platform/text/Cp932.h"

BOOL CMenu::AppendMenu(UINT flags, UINT id, LPCTSTR text) {
    if (flags & MF_SEPARATOR) {
        m_items.push_back({flags, 0, CString()});
    } else {
        m_items.push_back({flags, id, CString(text)});
    }
    return TRUE;
}

UINT CMenu::GetMenuItemID(int position) const {
    if (position < 0 || position >= GetMenuItemCount()) return static_cast<UINT>(-1);
    return m_items[static_cast<size_t>(position)].id;
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
    const Item* found = Find(item, flags);
    text = found ? found->text : CString();
    return text.GetLength();
}

UINT CMenu::EnableMenuItem(UINT item, UINT enable) {
    Item* found = Find(item, enable);
    if (!found) return static_cast<UINT>(-1);
    const UINT was = found->flags & MF_GRAYED;
    // The argument carries the lookup mode as well as the state, so only its grey bit is stored:
    // flags 0x0001 with enable 0x0400 become 0, and 1 is returned.
    found->flags = (found->flags & ~MF_GRAYED) | (enable & MF_GRAYED);
    return was;
}

const CMenu::Item* CMenu::Find(UINT item, UINT flags) const {
    if (flags & MF_BYPOSITION) return item < m_items.size() ? &m_items[item] : nullptr;
    // Separators are skipped, so id 0 never finds one; of items sharing an id the first wins.
    for (const Item& i : m_items)
        if (!(i.flags & MF_SEPARATOR) && i.id == item) return &i;
    return nullptr;
}

UINT CMenu::TrackPopup(const QPoint& screenPos, QWidget* parent) const {
    QMenu menu(parent);
    for (const Item& item : m_items) {
        if (item.flags & MF_SEPARATOR) {
            menu.addSeparator();
            continue;
        }
        // Qt reads '&' and the tab before a key text the same way.
        QAction* action = menu.addAction(Cp932ToUnicode(item.text.View()));
        action->setData(item.id);
        action->setEnabled(!(item.flags & MF_GRAYED));
    }
    const QAction* chosen = menu.exec(screenPos);
    // An item whose id is 0 would look like a dismissed menu.
    return chosen ? chosen->data().toUInt() : 0;
}
