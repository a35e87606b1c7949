// The dialog templates, the string table and the icon.  Texts are written in
// UTF-8 here and compiled as code page 932 bytes.

#include "res/Resource.h"

namespace {

#include "res/IconXpm.inc"

constexpr DWORD kEditStyle = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kLabelStyle = WS_GROUP | SS_LEFT;

// The main window, 315 x 211 dialog units at least (it can be made larger).
const DialogItem kMainItems[] = {
    {IDC_PATH, ControlKind::Edit, "", 51, 31, 212, 13, kEditStyle},
    {-1, ControlKind::Static, "MIDI File", 18, 33, 29, 9, kLabelStyle},
    {IDC_BROWSE, ControlKind::PushButton, "参照", 265, 31, 30, 15, WS_TABSTOP},
    {-1, ControlKind::Static, "Format", 24, 60, 23, 9, kLabelStyle},
    {IDC_FORMAT, ControlKind::Edit, "", 51, 58, 30, 13, kEditStyle, WS_EX_RIGHT},
    {-1, ControlKind::Static, "Track数", 23, 74, 26, 9, kLabelStyle},
    {IDC_TRACKS, ControlKind::Edit, "", 51, 72, 30, 13, kEditStyle, WS_EX_RIGHT},
    {-1, ControlKind::Static, "分解能", 24, 87, 25, 9, kLabelStyle},
    {IDC_DIVISION, ControlKind::Edit, "", 51, 85, 30, 13, kEditStyle, WS_EX_RIGHT},
    {-1, ControlKind::GroupBox, "Midi File 解析", 15, 48, 76, 55, BS_GROUPBOX},
    {-1, ControlKind::GroupBox, "Track解析", 107, 48, 103, 55, BS_GROUPBOX},
    {IDC_EVENTS, ControlKind::ListView, "List1", 15, 109, 281, 89, WS_BORDER | WS_TABSTOP | LVS_REPORT},
    {IDC_TRACKLIST, ControlKind::ListBox, "", 117, 58, 25, 40,
     WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_EXTENDEDSEL, WS_EX_RIGHT},
    {IDC_ANALYZE, ControlKind::PushButton, "解析開始", 151, 58, 47, 26, WS_TABSTOP},
    {IDC_SAVE, ControlKind::PushButton, "結果保存", 151, 85, 47, 14, WS_TABSTOP},
    {IDC_HELPBUTTON, ControlKind::PushButton, "Help", 265, 70, 30, 14, WS_TABSTOP},
    {-1, ControlKind::Static, "TARVOK  V1.00", 53, 14, 206, 11, WS_GROUP | SS_CENTER | SS_SUNKEN},
    {IDC_PROGRESS, ControlKind::ProgressBar, "Progress1", 213, 93, 82, 10, WS_BORDER},
};

// The About box, 217 x 55 dialog units.
const DialogItem kAboutItems[] = {
    {-1, ControlKind::IconStatic, nullptr, 11, 17, 18, 20, SS_ICON, 0, IDR_MAINFRAME},
    {-1, ControlKind::Static, "Tarvok Version 1.00", 40, 10, 119, 8, WS_GROUP | SS_NOPREFIX},
    {-1, ControlKind::Static, "MIDIファイル解析ツール", 40, 25, 119, 8, WS_GROUP},
    {IDOK, ControlKind::DefPushButton, "OK", 178, 7, 32, 14, WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
};

// Dialog units are measured in the dialog's font, so another face or size here changes the pixel
// size of both dialogs and their controls.
constexpr const char* kDialogFont = "ＭＳ Ｐゴシック";

// WS_EX_APPWINDOW makes the first dialog a non-modal main window when it has no parent; the About
// box lacks it and is application modal. Without WS_THICKFRAME the About box also keeps its
// template size. Items have to fit the size given here: the event list ends at 15 + 281 = 296 of
// 315 across and 109 + 89 = 198 of 211 down.
const DialogTemplate kDialogs[] = {
    {IDD_TARVOK_DIALOG, "Tarvok", 315, 211, kDialogFont, 9,
     WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_SETFONT,
     WS_EX_APPWINDOW, kMainItems},
    {IDD_ABOUTBOX, "ﾊﾞｰｼﾞｮﾝ情報 Tarvok", 217, 55, kDialogFont, 9,
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, kAboutItems},
};

// Half-width katakana take one byte each in code page 932 and full-width ones two: ﾊﾞｰｼﾞｮﾝ is 7
// bytes, バージョン would be 10.
const StringResource kStrings[] = {
    {IDS_ABOUTBOX, "ﾊﾞｰｼﾞｮﾝ情報(Tarvok) (&A)..."},
    {AFX_IDS_APP_TITLE, "Tarvok"},
};

// The larger picture must stay first: RenderIcon enlarges or reduces the front one when no picture
// has the wanted width. Size 48 is thus drawn from 32 pixels; with the order swapped it would come
// from 16.
const IconImage kMainIconImages[] = {{kIcon32}, {kIcon16}};
// The About box's icon item and the icon export name this same id, so both follow a change of
// pictures.
const IconResource kIcons[] = {{IDR_MAINFRAME, kMainIconImages}};

const ResourceTable kTable = {kDialogs, kStrings, kIcons};

}  // namespace

// The table has static storage, so its address can be handed to AfxSetResourceTable and stays
// valid throughout main.
const ResourceTable& TarvokResources() { return kTable; }
