#pragma once
#include <vector>

#include "platform/win/CWnd.h"

// A list box of texts in insertion order (QListWidget), single selection.
class CListBox : public CWnd {
public:
    void ResetContent();
    int AddString(LPCTSTR text);  // the new entry's index
    int GetCount() const;
    int SetCurSel(int index);     // LB_ERR if index is out of range (then nothing is selected)
    int GetCurSel() const;        // LB_ERR if nothing is selected
    CString GetText(int index) const;

protected:
    void OnAttached() override;

private:
    std::vector<CString> m_items;
    int m_nCurSel = LB_ERR;
};
