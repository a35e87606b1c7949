#pragma once
// Resource ids of the program.

#include "classic/Resources.h"

constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDS_ABOUTBOX = 101;
constexpr UINT IDD_TARVOK_DIALOG = 102;
constexpr UINT IDR_MAINFRAME = 128;
constexpr UINT IDM_ABOUTBOX = 0x0010;
// Opens the file named on the command line (posted by the main window).
constexpr UINT IDM_OPENSTARTFILE = 0x8001;

constexpr int IDC_PATH = 1000;
constexpr int IDC_BROWSE = 1001;
constexpr int IDC_FORMAT = 1002;
constexpr int IDC_TRACKS = 1003;
constexpr int IDC_DIVISION = 1004;
constexpr int IDC_EVENTS = 1005;
constexpr int IDC_TRACKLIST = 1006;
constexpr int IDC_ANALYZE = 1007;
constexpr int IDC_SAVE = 1009;
constexpr int IDC_HELPBUTTON = 1010;
constexpr int IDC_PROGRESS = 1011;

// The program's resources: dialog templates, strings and the icon.
const ResourceTable& TarvokResources();
