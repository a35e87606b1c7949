#include "platform/win/DialogHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <memory>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QShortcut>

#include "platform/eventlist/ContextMenuKey.h"
#include "platform/eventlist/ReportView.h"
#include "platform/text/Cp932.h"
#include "platform/tuning/MessagePump.h"
#include "platform/win/CDialog.h"
#include "platform/win/DropFiles.h"

WindowShape WindowShapeOf(DWORD style, DWORD exStyle, bool hasParent) {
    const bool mainWindow = (exStyle & WS_EX_APPWINDOW) && !hasParent;
    Qt::WindowFlags flags = (mainWindow ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint;
    if (style & WS_CAPTION) flags |= Qt::WindowTitleHint;
    if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
    return {flags, mainWindow ? Qt::NonModal : Qt::ApplicationModal};
}

DialogHost::DialogHost(CDialog* owner, const WindowShape& shape) : QDialog(nullptr), m_owner(owner) {
    setWindowFlags(shape.flags);
    setWindowModality(shape.modality);
    setSizeGripEnabled(false);
    // Alt+Space opens the system menu, below the window's top left corner.  A
    // shortcut, so that it reaches the window before the focused control (a
    // push button would take the space as a click).
    // Window managers often keep Alt+Space for their own window menu, so the
    // keys that open a context menu (Shift+F10 and the menu key) open it as
    // well, wherever the focus is; a control with a menu of its own for them
    // (the event list) takes them first.
    for (const QKeySequence& keys : QList<QKeySequence>{QKeySequence(Qt::ALT | Qt::Key_Space)} + ContextMenuKeys()) {
        auto* systemMenuKey = new QShortcut(keys, this);
        connect(systemMenuKey, &QShortcut::activated, this, [this] {
            if (!InMessagePump()) m_owner->ShowSystemMenu(mapToGlobal(QPoint(0, 0)));
        });
    }
}

QStringList DialogHost::droppedFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) return {};
        files << url.toLocalFile();
    }
    return files;
}

// Files can be dropped on a window whose dialog handles WM_DROPFILES, but
// not while a handler lets events through: the command that the drop starts
// would run inside that handler, as a disabled button's would.
void DialogHost::dragEnterEvent(QDragEnterEvent* event) {
    if (InMessagePump() || droppedFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void DialogHost::dragMoveEvent(QDragMoveEvent* event) {
    if (InMessagePump()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void DialogHost::dropEvent(QDropEvent* event) {
    const QStringList files = droppedFiles(event->mimeData());
    if (InMessagePump() || files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    auto drop = std::make_shared<DropFiles>();
    for (const QString& file : files) drop->paths.emplace_back(std::string_view(UnicodeToPath(file)));
    // The message comes after the drop is over: the command it runs may
    // show a message box, which must not keep the program that the file was
    // dragged from waiting.
    QMetaObject::invokeMethod(
        this, [this, drop] { m_owner->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(drop.get())); },
        Qt::QueuedConnection);
}

QWidget* DialogHost::control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void DialogHost::addControl(int id, QWidget* widget) {
    m_controls[id] = widget;
    widget->installEventFilter(this);
}

void DialogHost::defaultPaint() {
    if (m_paintEvent) QDialog::paintEvent(m_paintEvent);
}

void DialogHost::paintEvent(QPaintEvent* event) {
    QPaintEvent* saved = m_paintEvent;
    m_paintEvent = event;
    m_owner->SendMessage(WM_PAINT);
    m_paintEvent = saved;
}

void DialogHost::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const UINT type = isMinimized() ? SIZE_MINIMIZED : isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    m_owner->SendMessage(WM_SIZE, type, MAKELPARAM(static_cast<WORD>(width()), static_cast<WORD>(height())));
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

bool DialogHost::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && !qobject_cast<ReportView*>(watched) &&
        IsContextMenuKey(*static_cast<QKeyEvent*>(event))) {
        // The context-menu keys open the window's menu even from an edit
        // box, which would take them for its own.  (The event list has a
        // menu of its own for them.)
        event->ignore();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
