/*
 * Registers the constructed application object for AfxGetApp and runs start-up and message boxes
 * with it. The object must exist before AfxWinMain is entered, which otherwise returns 1.
 * QApplication is made there before InitInstance is called, so that InitInstance can create
 * widgets.
 */
#include "platform/CWinApp.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/Cp932.h"
#include "platform/Resources.h"
#include "platform/Testing.h"

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(LPCTSTR appName) : m_strAppName(appName) { g_app = this; }

CWinApp::~CWinApp() {
    // A later object may have taken the pointer over; destroying an earlier one must not clear it.
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

CString CWinApp::GetAppName() const {
    if (!m_strAppName.IsEmpty()) return m_strAppName;
    CString title;
    title.LoadString(AFX_IDS_APP_TITLE);
    return title;
}

CWinApp* AfxGetApp() { return g_app; }

int AfxMessageBox(LPCTSTR text, UINT, UINT) {
    auto& seams = platform::testing::TheSeams();
    if (seams.active) {
        seams.messageBoxes.emplace_back(text ? text : "");
        return IDOK;
    }
    // No widget can exist without a QApplication, so the text is dropped and the answer is still
    // IDOK.
    if (!QApplication::instance()) return IDOK;
    const CString caption = AfxGetApp() ? AfxGetApp()->GetAppName() : CString();
    QMessageBox box(QMessageBox::NoIcon, Cp932ToUnicode(caption.View()), Cp932ToUnicode(text ? text : ""),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
    return IDOK;
}

int AfxWinMain(int argc, char** argv) {
    QApplication qapp(argc, argv);
    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    QApplication::setApplicationName(Cp932ToUnicode(app->GetAppName().View()));
    app->InitInstance();
    return 0;
}
