#pragma once
// The Qt window behind a CDialog.  It turns Qt's events into the dialog's
// messages and carries out their default handling.

#include <QDialog>
#include <QStringList>
#include <map>

#include "classic/Types.h"

class CDialog;
class QMimeData;
class QPaintEvent;

// What a dialog's window is to the window system, from its template's styles
// and whether it has a parent.  A dialog whose template has WS_EX_APPWINDOW
// and that has no parent is a main window: a window of its own (type normal,
// on the task bar and in the window list, transient for no other window),
// not modal.  Every other dialog is a modal dialog.  WS_MINIMIZEBOX and
// WS_MAXIMIZEBOX put those buttons on the title bar, and WS_THICKFRAME lets
// the window be resized (see BuildDialog).
struct WindowShape {
    Qt::WindowFlags flags;
    Qt::WindowModality modality;
    bool operator==(const WindowShape&) const = default;
};
WindowShape WindowShapeOf(DWORD style, DWORD exStyle, bool hasParent);

class DialogHost : public QDialog {
    Q_OBJECT
public:
    DialogHost(CDialog* owner, const WindowShape& shape);

    QWidget* control(int id) const;
    void addControl(int id, QWidget* widget);

    // The default handling of WM_PAINT: the platform's own painting.
    void defaultPaint();
    // Lets the window really close (after EndDialog).
    void allowClose() { m_closing = true; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The local files of a drag, or none if any of it is something else.
    static QStringList droppedFiles(const QMimeData* data);
    // Keeps the focus in the window while the control that has it is
    // disabled, and gives it back when the control is enabled again.

    CDialog* m_owner;
    std::map<int, QWidget*> m_controls;
    QPaintEvent* m_paintEvent = nullptr;
    bool m_closing = false;
};
