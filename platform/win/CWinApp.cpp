/*
 * Holds the one application object and runs the program around it. The constructor registers the
 * object in g_app, so AfxGetApp finds it by the time AfxWinMain has made the QApplication and
 * calls InitInstance. Message boxes take their caption from the same object, and both message
 * functions end in showMessage. Help and messages check for a QApplication first, since no widget
 * can exist without one.
 */
#include "platform/win/CWinApp.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include "platform/win/CFileDialog.h"
#include "platform/win/CWnd.h"
#include "platform/text/Cp932.h"
#include "platform/win/HelpViewer.h"
#include "platform/win/MessageBoxDetail.h"
#include "platform/tuning/PaintLog.h"
#include "platform/tuning/ProcessTuning.h"
#include "classic/Resources.h"
#include "hooks/Seams.h"

#include <memory>

namespace {
CWinApp* g_app = nullptr;
}  // namespace

CWinApp::CWinApp(LPCTSTR appName) : m_strAppName(appName) { g_app = this; }

CWinApp::~CWinApp() {
    // An object constructed later has taken the pointer over; destroying the earlier one must not
    // clear it.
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
    // Handled before the check for a QApplication, so quitting reaches the viewer in either case.
    if (nCmd == HELP_QUIT) {
        HelpViewer::Quit();
        return;
    }
    if (!QApplication::instance()) return;
    // The viewer belongs to the main window: it stays above it and goes
    // with it.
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
    // The installed file wins only if it exists and the one beside the executable doesn't. For
    // /opt/x/bin/foo that is /opt/x/share/foo/foo.html; with neither present the result is
    // /opt/x/bin/foo.html, so callers can get a path to no file.
    const QString& found = !QFileInfo(beside).isFile() && QFileInfo(installed).isFile() ? installed : beside;
    return CString(std::string_view(UnicodeToPath(found)));
}

CWinApp* AfxGetApp() { return g_app; }

namespace {

int showMessage(LPCTSTR text, const QString& detail) {
    auto& seams = hooks::testing::TheSeams();
    // With the seams active the message is recorded and answered with OK at once, so nothing
    // blocks and no QApplication is needed.
    if (seams.active) {
        hooks::testing::RecordMessageBox(text ? text : "", detail.toStdString());
        return IDOK;
    }
    if (!QApplication::instance()) return IDOK;
    const CString caption = AfxGetApp() ? AfxGetApp()->GetAppName() : CString();
    QMessageBox box(QMessageBox::NoIcon, Cp932ToUnicode(caption.View()), Cp932ToUnicode(text ? text : ""),
                    QMessageBox::Ok, QApplication::activeWindow());
    // Without this Qt guesses the format, and a text that looks like HTML would be shown as
    // markup.
    box.setTextFormat(Qt::PlainText);
    // A path is plain text: one line for the path and one for the reason.
    if (!detail.isEmpty()) SetPlainInformativeText(box, detail);
    box.exec();
    return IDOK;
}

}  // namespace

int AfxMessageBox(LPCTSTR text, UINT, UINT) { return showMessage(text, QString()); }

int AfxFileMessageBox(LPCTSTR text, LPCTSTR path, LPCTSTR reason) {
    QString detail = PathToUnicode(path ? path : "");
    // Path and reason are in different encodings, so each is converted by itself before they are
    // joined.
    if (reason && *reason) detail += QLatin1Char('\n') + Cp932ToUnicode(reason);
    return showMessage(text, detail);
}

int AfxWinMain(int argc, char** argv) {
    QApplication qapp(argc, argv);
    TuneProcess();
    const std::unique_ptr<QObject> paintLog = platform::StartPaintLogIfAsked();
    // The program speaks Japanese; Qt's own dialogs (open, save, message
    // boxes) do too where Qt's translations are installed.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qapp.installTranslator(&qtTexts);
    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    QApplication::setApplicationName(Cp932ToUnicode(app->GetAppName().View()));
    // No event loop is started here: the program lasts as long as InitInstance runs, and its
    // result doesn't affect the exit code.
    app->InitInstance();
    // Must come before the return, while qapp still exists: widgets can't outlive it.
    CFileDialog::DeleteHiddenDialogs();
    return 0;
}
