#include "platform/win/CWinApp.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include "platform/win/CFileDialog.h"
#include "platform/win/CWnd.h"
#include "platform/text/Cp932.h"
#include "platform/win/HelpViewer.h"
#include "platform/tuning/ProcessTuning.h"
#include "platform/types/Resources.h"
#include "platform/hooks/Seams.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {
CWinApp* g_app = nullptr;

// With TARVOK_PAINT_LOG=PATH set, every paint of a widget appends a line
// "NANOSECONDS CLASS PARENT-CLASS" (wall clock) to PATH, so that a benchmark driving the
// real window from outside can tell when the picture was last brought up to
// date; every mouse button and key that reaches one of the program's windows
// appends "NANOSECONDS @EVENT CLASS", so that it can tell when its click or key
// arrived (the tool that sends them takes milliseconds to start).  Without it
// nothing is installed and painting costs nothing more.
//
// Lines are written out when the event loop is about to wait, and at least
// every 20 ms while it is busy (a long listing paints once a frame without
// waiting), not at every line: a write to the file at every paint was 5% of
// the processor time of a listing of 50 events through the real window.
class PaintLog : public QObject {
public:
    explicit PaintLog(std::FILE* file) : m_file(file) {
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                if (m_held) writeOut();
            });
    }
    ~PaintLog() override { std::fclose(m_file); }
    bool eventFilter(QObject* object, QEvent* event) override {
        const char* input = nullptr;
        switch (event->type()) {
        case QEvent::Paint:
            break;
        case QEvent::MouseButtonPress:
            input = "@press";
            break;
        case QEvent::MouseButtonRelease:
            input = "@release";
            break;
        case QEvent::KeyPress:
            input = "@keypress";
            break;
        case QEvent::KeyRelease:
            input = "@keyrelease";
            break;
        default:
            return false;
        }
        // Input goes to the window first and then to the widget: the window's is the one logged.
        if (input && !object->isWindowType()) return false;
        timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        const long long ns = static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
        if (input) {
            std::fprintf(m_file, "%lld %s %s\n", ns, input, object->metaObject()->className());
        } else {
            const QObject* parent = object->parent();
            std::fprintf(m_file, "%lld %s %s\n", ns, object->metaObject()->className(),
                         parent ? parent->metaObject()->className() : "-");
        }
        if (!m_held) {
            m_held = true;
            m_heldSince = ns;
        } else if (ns - m_heldSince >= kLongestHeld) {
            writeOut();
        }
        return false;
    }

private:
    static constexpr long long kLongestHeld = 20'000'000;  // ns

    void writeOut() {
        std::fflush(m_file);
        m_held = false;
    }

    std::FILE* m_file;
    long long m_heldSince = 0;
    bool m_held = false;
};
}  // namespace

CWinApp::CWinApp(LPCTSTR appName) : m_strAppName(appName) { g_app = this; }

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

CString CWinApp::GetAppName() const {
    if (!m_strAppName.IsEmpty()) return m_strAppName;
    CString title;
    title.LoadString(AFX_IDS_APP_TITLE);
    return title;
}

void CWinApp::WinHelp(DWORD, UINT nCmd) {
    if (nCmd == HELP_QUIT) {
        HelpViewer::Quit();
        return;
    }
    if (!QApplication::instance()) return;
    // The viewer belongs to the main window: a window of the program's own
    // stays usable beside the modal main window only as its child.
    QWidget* parent = m_pMainWnd && m_pMainWnd->GetSafeWidget() ? m_pMainWnd->GetSafeWidget()->window()
                                                                : QApplication::activeModalWidget();
    HelpViewer::Open(PathToUnicode(GetHelpFilePath().View()), parent);
}

void CWinApp::OnHelp() { WinHelp(0, HELP_CONTENTS); }

CString CWinApp::GetHelpFilePath() const {
    if (!m_strHelpFilePath.IsEmpty()) return m_strHelpFilePath;
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    const QString name = exe.completeBaseName();
    const QString beside = exe.dir().filePath(name + QStringLiteral(".html"));
    const QString installed = QDir::cleanPath(exe.dir().filePath(QStringLiteral("../share/%1/%1.html").arg(name)));
    const QString& found = !QFileInfo(beside).isFile() && QFileInfo(installed).isFile() ? installed : beside;
    return CString(std::string_view(UnicodeToPath(found)));
}

CWinApp* AfxGetApp() { return g_app; }

namespace {

int showMessage(LPCTSTR text, const QString& detail) {
    auto& seams = platform::testing::TheSeams();
    if (seams.active) {
        platform::testing::RecordMessageBox(text ? text : "", detail.toStdString());
        return IDOK;
    }
    if (!QApplication::instance()) return IDOK;
    const CString caption = AfxGetApp() ? AfxGetApp()->GetAppName() : CString();
    QMessageBox box(QMessageBox::NoIcon, Cp932ToUnicode(caption.View()), Cp932ToUnicode(text ? text : ""),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    if (!detail.isEmpty()) {
        box.setInformativeText(detail);
        // The informative text keeps Qt's guess at markup whatever the box's
        // format: a path is plain text, one line for the path and one for
        // the reason, never wrapped inside a word.
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(false);
        }
    }
    box.exec();
    return IDOK;
}

}  // namespace

int AfxMessageBox(LPCTSTR text, UINT, UINT) { return showMessage(text, QString()); }

int AfxFileMessageBox(LPCTSTR text, LPCTSTR path, LPCTSTR reason) {
    QString detail = PathToUnicode(path ? path : "");
    if (reason && *reason) detail += QLatin1Char('\n') + Cp932ToUnicode(reason);
    return showMessage(text, detail);
}

int AfxWinMain(int argc, char** argv) {
    QApplication qapp(argc, argv);
    TuneProcess();
    std::unique_ptr<PaintLog> paintLog;
    if (const char* path = std::getenv("TARVOK_PAINT_LOG"))
        if (std::FILE* file = std::fopen(path, "a")) {
            paintLog = std::make_unique<PaintLog>(file);
            qapp.installEventFilter(paintLog.get());
        }
    // The program speaks Japanese; Qt's own dialogs (open, save, message
    // boxes) do too where Qt's translations are installed.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qapp.installTranslator(&qtTexts);
    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    QApplication::setApplicationName(Cp932ToUnicode(app->GetAppName().View()));
    app->InitInstance();
    CFileDialog::DeleteHiddenDialogs();
    return 0;
}
