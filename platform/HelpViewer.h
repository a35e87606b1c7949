#pragma once
// The layer's help viewer: a window of its own with a text browser that
// shows an HTML help file.  There is at most one; CWinApp::WinHelp opens and
// closes it.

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

private:
    explicit HelpViewer(QWidget* parent);
    void Show(const QString& path);

    QTextBrowser* m_browser;
    QString m_path;
    static QPointer<HelpViewer> s_current;
};
