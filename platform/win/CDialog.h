#pragma once
// A dialog built from a template of the resource table and run modally.

#include <QPointer>
#include <map>
#include <vector>

#include "platform/win/CWnd.h"

class DialogHost;
class QEventLoop;

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Builds the window, binds the controls, runs OnInitDialog and the modal
    // loop until EndDialog; returns the value given to EndDialog (-1 if the
    // window could not be made).
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    // TRUE while the modal loop runs and EndDialog has not been called.
    BOOL ContinueModal() const;

    // The control with that id, as a window; null if there is none.
    CWnd* GetDlgItem(int id);

    // For DDX_Control.
    QWidget* ControlWidget(int id) const;
    void RememberBound(CWnd& control) { m_bound.push_back(&control); }

protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();
    virtual void OnCancel();
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()

private:
    friend class DialogHost;
    UINT m_nIDTemplate;
    CWnd* m_pParent;
    QPointer<DialogHost> m_pHost;
    QEventLoop* m_pLoop = nullptr;
    int m_nModalResult = -1;
    bool m_bEnded = false;
    std::vector<CWnd*> m_bound;
    std::map<int, std::unique_ptr<CWnd>> m_items;
};
