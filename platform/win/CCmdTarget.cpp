/*
 * Finds a message's handler by walking the map chain from the object's own class to the root, and
 * runs commands through it.
 */
#include "platform/win/CCmdTarget.h"

const MessageMap* CCmdTarget::GetThisMessageMap() {
    // Just the end mark; the null base below ends the walk.
    static const MessageMapEntry entries[] = {{0, 0, 0, nullptr}};
    static const MessageMap map = {nullptr, entries};
    return &map;
}

const MessageMapEntry* CCmdTarget::FindMessageEntry(UINT message, WPARAM wParam) const {
    for (const MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const MessageMapEntry* e = map->entries; e->thunk; ++e) {
            if (e->message != message) continue;
            // Other messages match by number alone, since their wParam is not a packed code and
            // id.
            if (message == WM_COMMAND && (e->code != HIWORD(wParam) || e->id != LOWORD(wParam))) continue;
            return e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, WORD code) {
    const MessageMapEntry* e = FindMessageEntry(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code));
    if (!e) return FALSE;
    e->thunk(this, MAKEWPARAM(static_cast<WORD>(id), code), 0);
    return TRUE;
}
