// Listing a track and saving the rows.  (Being written.)
#include "app/TarvokDlg.h"

void CTarvokDlg::OnAnalyze() {}
void CTarvokDlg::PumpOneMessage() { PumpPendingMessages(); }
void CTarvokDlg::OnSaveResult() {}
