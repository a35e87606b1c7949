#pragma once
// The Qt window behind a CDialog.  It turns Qt's events into the dialog's
// messages and carries out their default handling.

#include <QDialog>
#include <map>

class CDialog;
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

private:
    CDialog* m_owner;
    std::map<int, QWidget*> m_controls;
    QPaintEvent* m_paintEvent = nullptr;
    bool m_closing = false;
};
