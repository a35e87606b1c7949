#pragma once
// The keys that open a context menu from the keyboard: Shift+F10 and the
// menu key.  The event list opens its own menu with them; everywhere else in
// a window they open the window's menu.

#include <QKeyEvent>
#include <QKeySequence>
#include <QList>

// The keys as shortcuts.
inline QList<QKeySequence> ContextMenuKeys() {
    return {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)};
}

// Whether a key pressed is one of them: Shift+F10 (the keypad's F10 too),
// the menu key with or without modifiers.
inline bool IsContextMenuKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Menu ||
           (event.key() == Qt::Key_F10 && (event.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier);
}
