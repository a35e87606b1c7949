#pragma once
// Resources as data: dialog templates, the string table and icons.  The
// program hands its table to the layer once at start (AfxSetResourceTable);
// the layer looks templates, strings and icons up by id.

#include <span>

#include "classic/Types.h"

// The kinds of control a dialog template can hold.
enum class ControlKind {
    Edit,
    Static,
    IconStatic,
    PushButton,
    DefPushButton,
    GroupBox,
    ListBox,
    ListView,
    ProgressBar,
};

// One control of a dialog template; positions and sizes in dialog units.
// Texts are code page 932 bytes.
// The string resource with the application's title, the default caption of
// message boxes.
constexpr UINT AFX_IDS_APP_TITLE = 0xE000;

struct DialogItem {
    int id;  // -1 for a control without an id
    ControlKind kind;
    const char* text;
    int x, y, w, h;
    DWORD style;  // beyond WS_CHILD and WS_VISIBLE
    DWORD exStyle = 0;
    UINT iconId = 0;  // IconStatic: the icon resource shown
};

struct DialogTemplate {
    UINT id;
    const char* caption;
    int w, h;  // client size in dialog units
    const char* fontFace;
    int fontPoints;
    DWORD style;
    DWORD exStyle;
    std::span<const DialogItem> items;
};

struct StringResource {
    UINT id;
    const char* text;
};

// A 16-colour picture in XPM form.
struct IconImage {
    const char* const* xpm;
};

struct IconResource {
    UINT id;
    std::span<const IconImage> images;  // largest first
};

struct ResourceTable {
    std::span<const DialogTemplate> dialogs;
    std::span<const StringResource> strings;
    std::span<const IconResource> icons;
};

void AfxSetResourceTable(const ResourceTable* table);
const DialogTemplate* AfxFindDialogTemplate(UINT id);
const char* AfxFindString(UINT id);  // nullptr if missing
HICON AfxFindIcon(UINT id);          // nullptr if missing
