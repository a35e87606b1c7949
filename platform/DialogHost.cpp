#include "platform/DialogHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QShortcut>

#include "platform/CDialog.h"
#include "platform/MessagePump.h"

DialogHost::DialogHost(CDialog* owner) : QDialog(nullptr), m_owner(owner) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    // Alt+Space opens the system menu, below the window's top left corner.  A
    // shortcut, so that it reaches the window before the focused control (a
    // push button would take the space as a click).
    auto* systemMenuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(systemMenuKey, &QShortcut::activated, this, [this] {
        if (!InMessagePump()) m_owner->ShowSystemMenu(mapToGlobal(QPoint(0, 0)));
    });
}

QWidget* DialogHost::control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void DialogHost::addControl(int id, QWidget* widget) { m_controls[id] = widget; }

void DialogHost::defaultPaint() {
    if (m_paintEvent) QDialog::paintEvent(m_paintEvent);
}

void DialogHost::paintEvent(QPaintEvent* event) {
    QPaintEvent* saved = m_paintEvent;
    m_paintEvent = event;
    m_owner->SendMessage(WM_PAINT);
    m_paintEvent = saved;
}

void DialogHost::closeEvent(QCloseEvent* event) {
    if (m_closing) {
        event->accept();
        return;
    }
    // The close box is a system command; the dialog decides what it does.
    event->ignore();
    m_owner->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
}

void DialogHost::keyPressEvent(QKeyEvent* event) {
    // Keys that reach the window while a handler lets messages through skip
    // the dialog's keyboard handling.
    if (InMessagePump()) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        m_owner->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            button && button->window() == this) {
            // Enter on a focused push button presses that button.
            button->click();
        } else {
            // The window has no default button: Enter is the OK command.
            m_owner->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
        }
        return;
    case Qt::Key_F1:
        m_owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(ID_HELP), 0));
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void DialogHost::contextMenuEvent(QContextMenuEvent* event) {
    // A right click on the window's free background opens the system menu; a
    // control's own clicks (an edit box's menu, say) stay its own.  Group
    // boxes let clicks through, so their inside counts as background.  Neither
    // way opens the menu while a handler lets messages through: the menu's
    // own loop would hold that handler up.
    if (event->reason() != QContextMenuEvent::Mouse || childAt(event->pos()) || InMessagePump()) {
        event->ignore();
        return;
    }
    event->accept();
    m_owner->ShowSystemMenu(event->globalPos());
}

bool DialogHost::focusNextPrevChild(bool next) {
    if (InMessagePump()) return true;
    return QDialog::focusNextPrevChild(next);
}
