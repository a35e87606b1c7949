/*
 * Answers lookups by id with a scan of one shared table, the first match winning; until a table is
 * set, each lookup gives nullptr.
 */
#include "classic/Resources.h"

namespace {
// Not owned: results point into the table, which must outlive them.
const ResourceTable* g_table = nullptr;
}

void AfxSetResourceTable(const ResourceTable* table) { g_table = table; }

const DialogTemplate* AfxFindDialogTemplate(UINT id) {
    if (!g_table) return nullptr;
    for (const DialogTemplate& t : g_table->dialogs)
        if (t.id == id) return &t;
    return nullptr;
}

const char* AfxFindString(UINT id) {
    if (!g_table) return nullptr;
    for (const StringResource& s : g_table->strings)
        if (s.id == id) return s.text;
    return nullptr;
}

HICON AfxFindIcon(UINT id) {
    if (!g_table) return nullptr;
    for (const IconResource& icon : g_table->icons)
        if (icon.id == id) return &icon;
    return nullptr;
}
