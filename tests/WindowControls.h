#pragma once
// The main window's controls as the tests drive them: by their ids, as the
// window binds them (CTarvokDlg::GetBoundControl), its widgets there or not.

#include "app/TarvokDlg.h"

namespace test {

inline CListCtrl& EventList(CTarvokDlg& dlg) { return *dlg.GetBoundControl<CListCtrl>(IDC_EVENTS); }
inline CListBox& TrackList(CTarvokDlg& dlg) { return *dlg.GetBoundControl<CListBox>(IDC_TRACKLIST); }
inline CProgressCtrl& Progress(CTarvokDlg& dlg) { return *dlg.GetBoundControl<CProgressCtrl>(IDC_PROGRESS); }
// The path box (IDC_PATH) and the header's boxes (IDC_FORMAT, IDC_TRACKS,
// IDC_DIVISION).
inline CEdit& Edit(CTarvokDlg& dlg, int id) { return *dlg.GetBoundControl<CEdit>(id); }

}  // namespace test
