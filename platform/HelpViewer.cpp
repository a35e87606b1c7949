/*
 * Keeps at most one help window, tracked by a QPointer that turns null once the window is
 * destroyed, whether through Quit or after the user closes it. Open reuses the window while the
 * parent stays the same and otherwise replaces it; Show then loads the path or returns to the
 * start page.
 */
#include "platform/HelpViewer.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

QPointer<HelpViewer> HelpViewer::s_current;

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    m_browser->setOpenExternalLinks(true);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
    });
    resize(640, 600);
}

HelpViewer* HelpViewer::Open(const QString& path, QWidget* parent) {
    if (!s_current || s_current->parentWidget() != parent) {
        Quit();
        s_current = new HelpViewer(parent);
    }
    s_current->Show(path);
    return s_current;
}

void HelpViewer::Quit() {
    if (s_current) delete s_current.data();
}

HelpViewer* HelpViewer::Current() { return s_current; }

void HelpViewer::Show(const QString& path) {
    // While no page has been loaded, the same path is checked again, so a help file that has
    // appeared since is found.
    if (path != m_path || m_browser->source().isEmpty()) {
        m_path = path;
        if (QFileInfo(path).isFile()) {
            m_browser->setSource(QUrl::fromLocalFile(path));
        } else {
            m_browser->setPlainText(QStringLiteral("ヘルプファイルが見つかりません:\n%1").arg(path));
            setWindowTitle(QApplication::applicationName());
        }
    } else {
        m_browser->home();
    }
    show();
    raise();
    activateWindow();
}
