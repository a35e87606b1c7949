#pragma once
// The layer's help viewer: a window of its own with a text browser that
// shows an HTML help file.  There is at most one; CWinApp::WinHelp opens and
// closes it, and so do Esc and Ctrl+W.  It fits the screen it opens on.

#include <QPointer>
#include <QString>
#include <QWidget>

class QTextBrowser;

class HelpViewer : public QWidget {
    Q_OBJECT
public:
    // Shows the file in the viewer, making the viewer if there is none, and
    // brings it to the front.  parent: the window it belongs to, or null.
    static HelpViewer* Open(const QString& path, QWidget* parent);
    // Closes the viewer if it is open.
    static void Quit();
    // The viewer, or null while none is open.
    static HelpViewer* Current();

    QString FilePath() const { return m_path; }
    QTextBrowser* Browser() const { return m_browser; }

    // Its size at most, and the room it leaves on the screen for the window
    // manager's title bar and frame.
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 600;
    static constexpr int kFrameRoom = 48;

private:
    explicit HelpViewer(QWidget* parent);
    void Show(const QString& path);
    void FitScreen(QWidget* parent);

    QTextBrowser* m_browser;
    QString m_path;
    static QPointer<HelpViewer> s_current;
};
