// Readers, formatters and event decoders.  (Being written.)
#include "app/TarvokDlg.h"

int CTarvokDlg::ReadVarLen(int* pos) { return ++*pos, 0; }
void CTarvokDlg::FormatMetaText(int*) {}
void CTarvokDlg::FormatMetaHex(int, int*) {}
void CTarvokDlg::FormatMetaNumber(int, int*) {}
void CTarvokDlg::FormatMessageBytes(int, int*) {}
int CTarvokDlg::DecodeMessage(int* pos) { return ++*pos, -1; }
int CTarvokDlg::DecodeEvent(int* pos) { return m_nLastKind = DecodeMessage(pos); }
int CTarvokDlg::DecodeMeta(int*) { return -1; }
int CTarvokDlg::DecodeExclusive(int*) { return 0xF0; }
