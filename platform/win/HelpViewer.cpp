/*
 * Keeps at most one help window, held in s_current, and loads help files into it. Open reuses that
 * window when it has the same parent; otherwise it deletes the old one through Quit, makes another
 * and sizes it with FitScreen before Show loads the file. The window deletes itself when closed,
 * and the QPointer turns null with its deletion, so no dangling pointer stays behind.
 */
#include "platform/win/HelpViewer.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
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
    // Following a link also changes the source, so the title keeps up with the page.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
    });
    // Esc and the usual close keys (Ctrl+W) close the viewer.
    for (auto* closeKey : {new QShortcut(QKeySequence(Qt::Key_Escape), this), new QShortcut(QKeySequence::Close, this)})
        connect(closeKey, &QShortcut::activated, this, &QWidget::close);
}

void HelpViewer::FitScreen(QWidget* parent) {
    // At most 640 x 600, and never more than the screen it opens on has
    // room for, title bar and frame included.
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        resize(kWidth, kHeight);
        return;
    }
    const QRect room = screen->availableGeometry();
    const QSize size(std::min(kWidth, room.width() - kFrameRoom), std::min(kHeight, room.height() - kFrameRoom));
    // The lower bound wins over the screen. A free area of 800 x 480 gives 640 x 432, while a tiny
    // one still gets 200 x 150.
    resize(size.expandedTo(QSize(200, 150)));
    // Centred on the window it belongs to, inside the screen.
    const QPoint centre = parent ? parent->window()->frameGeometry().center() : room.center();
    QRect place(QPoint(0, 0), this->size() + QSize(kFrameRoom / 2, kFrameRoom));
    place.moveCenter(centre);
    // The inner max keeps clamp's upper bound from falling below its lower one, which is
    // undefined, when the window is wider than the room. QRect::right() is left + width - 1, hence
    // the + 1.
    place.moveLeft(std::clamp(place.left(), room.left(), std::max(room.left(), room.right() - place.width() + 1)));
    place.moveTop(std::clamp(place.top(), room.top(), std::max(room.top(), room.bottom() - place.height() + 1)));
    move(place.topLeft());
}

HelpViewer* HelpViewer::Open(const QString& path, QWidget* parent) {
    if (!s_current || s_current->parentWidget() != parent) {
        Quit();
        s_current = new HelpViewer(parent);
        s_current->FitScreen(parent);
    }
    s_current->Show(path);
    return s_current;
}

void HelpViewer::Quit() {
    // Deletes at once, where close() would defer it; the QPointer is null before Open assigns the
    // next viewer.
    if (s_current) delete s_current.data();
}

HelpViewer* HelpViewer::Current() { return s_current; }

void HelpViewer::Show(const QString& path) {
    if (path != m_path || m_browser->source().isEmpty()) {
        m_path = path;
        if (QFileInfo(path).isFile()) {
            m_browser->setSource(QUrl::fromLocalFile(path));
        } else {
            m_browser->setPlainText(QString::fromUtf16(u"ヘルプファイルが見つかりません:\n%1").arg(path));
            // Plain text emits no sourceChanged, so the title is set here.
            setWindowTitle(QApplication::applicationName());
        }
    } else {
        m_browser->home();
    }
    show();
    raise();
    activateWindow();
}
