#pragma once
// The Qt window behind a CDialog.  It turns Qt's events into the dialog's
// messages and carries out their default handling.

#include <QDialog>
#include <QStringList>
#include <map>

class CDialog;
class QMimeData;
class QPaintEvent;

class DialogHost : public QDialog {
    Q_OBJECT
public:
    explicit DialogHost(CDialog* owner);

    QWidget* control(int id) const;
    void addControl(int id, QWidget* widget);

    // The default handling of WM_PAINT: the platform's own painting.
    void defaultPaint();
    // Lets the window really close (after EndDialog).
    void allowClose() { m_closing = true; }

protected:
    void paintEvent(QPaintEvent* event) override;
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
