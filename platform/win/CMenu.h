#pragma once
// A menu of the layer: a list of items, each a command id with its text or a
// separator.  The window's system menu is one (CWnd::GetSystemMenu); it is
// shown as a Qt popup when the user opens it.

#include <utility>
#include <vector>

#include "classic/CString.h"
#include "classic/Types.h"

class QPoint;
class QWidget;

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

class CMenu {
public:
    struct Item {
        UINT flags;
        UINT id;       // 0 for a separator
        CString text;  // code page 932; '&' marks the mnemonic, a tab the key text
    };

    BOOL AppendMenu(UINT flags, UINT id = 0, LPCTSTR text = nullptr);
    int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
    // The command id at that position; 0 for a separator, -1 past the end.
    UINT GetMenuItemID(int position) const;
    // The text of an item by command or by position; returns its length,
    // 0 (and an empty text) if there is no such item.
    int GetMenuString(UINT item, CString& text, UINT flags) const;
    // Greys an item (MF_GRAYED) or makes it choosable again (MF_ENABLED),
    // by command or by position; returns MF_GRAYED or MF_ENABLED as it was,
    // -1 if there is no such item.
    UINT EnableMenuItem(UINT item, UINT enable);

    const std::vector<Item>& Items() const { return m_items; }

    // Shows the menu as a popup at a point of the screen and waits until it
    // closes; returns the command chosen, 0 if none.
    UINT TrackPopup(const QPoint& screenPos, QWidget* parent) const;

private:
    const Item* Find(UINT item, UINT flags) const;
    Item* Find(UINT item, UINT flags) { return const_cast<Item*>(std::as_const(*this).Find(item, flags)); }

    std::vector<Item> m_items;
};
