#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/CWnd.h"

// A list box of texts in insertion order (QListWidget): one entry selected,
// or with LBS_EXTENDEDSEL several, by Shift and Ctrl with a click or the
// arrows; the current entry (GetCurSel) is the one the keyboard is on.
class CListBox : public CWnd {
public:
    CListBox();

    void ResetContent();
    int AddString(LPCTSTR text);  // the new entry's index
    int GetCount() const;
    int SetCurSel(int index);     // LB_ERR if index is out of range (then nothing is selected)
    int GetCurSel() const;        // LB_ERR if nothing is selected
    CString GetText(int index) const;
    // The entries selected: how many, and up to maxItems of their indexes
    // in order into items (the number written).  Without the list's widget,
    // the current entry.
    int GetSelCount() const;
    int GetSelItems(int maxItems, LPINT items) const;

    // Beyond the classic calls: a tooltip for every entry, made when it is to
    // be shown.  tip(index) gives its plain text, in UTF-8, lines ended by
    // '\n', each a label ending at its first ": " and its value, which
    // wraps between words (TipText.h); an empty text shows none.
    using TipSource = std::function<std::string(int index)>;
    void SetTipSource(TipSource tip);

protected:
    void OnAttached() override;

private:
    std::vector<CString> m_items;
    int m_nCurSel = LB_ERR;
    // Shared with what shows the tooltips on the list.
    std::shared_ptr<TipSource> m_pTips;
};
