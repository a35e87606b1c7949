#pragma once
#include "platform/win/CWnd.h"

// A progress bar (QProgressBar) without text.
class CProgressCtrl : public CWnd {
public:
    void SetRange(int lower, int upper);
    int SetPos(int pos);  // the previous position
    int GetPos() const { return m_nPos; }
    void GetRange(int& lower, int& upper) const {
        lower = m_nLower;
        upper = m_nUpper;
    }

private:
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
};
