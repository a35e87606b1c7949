#include "platform/win/CFileDialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPointer>
#include <QTimer>
#include <vector>

#include "platform/win/CWnd.h"
#include "platform/text/Cp932.h"
#include "platform/hooks/Seams.h"

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR, LPCTSTR, DWORD flags, LPCTSTR filter, CWnd* parent)
    : m_bOpen(openFileDialog), m_flags(flags), m_filters(ParseFilter(filter)), m_pParent(parent) {}

namespace {
// How long a hidden file dialog is kept after the command that asked for it:
// longer than the command's repaints and the X server's exposes take to come,
// shorter than a person takes to click again.
constexpr int kTeardownDelayMs = 100;

// The dialogs hidden and waiting to be deleted.
std::vector<QPointer<QFileDialog>>& hiddenDialogs() {
    static std::vector<QPointer<QFileDialog>> dialogs;
    return dialogs;
}
}  // namespace

// Taking Qt's dialog down costs the window more than the command that follows
// it: it writes Qt's file dialog settings (a locked file, synced twice), waits
// for its threads that read and watch the folders to stop and makes several
// round trips to the X server.  Measured under Xvfb, 15 to 25 ms, during
// which the window could not repaint what the dialog had covered: the open
// and the save were painted that much later.  The dialog is hidden when
// DoModal returns and deleted a while after the command that asked for it is
// over, once the window has painted what the command changed and what the
// dialog had covered.  The teardown costs the same, after the picture is up
// to date.
CFileDialog::~CFileDialog() {
    if (!m_pDialog) return;
    if (!QCoreApplication::instance()) {
        delete m_pDialog;
        return;
    }
    auto& hidden = hiddenDialogs();
    std::erase_if(hidden, [](const QPointer<QFileDialog>& d) { return d.isNull(); });
    hidden.emplace_back(m_pDialog);
    QTimer::singleShot(kTeardownDelayMs, m_pDialog, &QObject::deleteLater);
}

void CFileDialog::DeleteHiddenDialogs() {
    auto& hidden = hiddenDialogs();
    for (const QPointer<QFileDialog>& dialog : hidden) delete dialog.data();
    hidden.clear();
}

std::vector<CFileDialog::Filter> CFileDialog::ParseFilter(LPCTSTR filter) {
    std::vector<Filter> result;
    if (!filter) return result;
    std::vector<std::string> parts;
    std::string current;
    for (const char* p = filter; *p; ++p) {
        // The texts are code page 932: the second byte of a double-byte
        // character may be '|' (0x7C, as in "ポ", 83 7C) and is not a separator.
        if (IsCp932LeadByte(static_cast<unsigned char>(*p)) && p[1]) {
            current += *p++;
            current += *p;
        } else if (*p == '|') {
            parts.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty()) break;
        result.emplace_back(parts[i], parts[i + 1]);
    }
    return result;
}

std::vector<std::string> CFileDialog::SplitPatterns(const std::string& patterns) {
    std::vector<std::string> result;
    size_t start = 0;
    while (start <= patterns.size()) {
        const size_t end = std::min(patterns.find(';', start), patterns.size());
        if (end > start) result.push_back(patterns.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

INT_PTR CFileDialog::DoModal() {
    auto& seams = platform::testing::TheSeams();
    if (seams.active) {
        seams.fileRequests.push_back({m_bOpen != FALSE, m_flags, m_filters});
        std::optional<std::string> answer;
        if (!seams.fileAnswers.empty()) {
            answer = seams.fileAnswers.front();
            seams.fileAnswers.pop_front();
        }
        if (!answer) return IDCANCEL;
        m_path = answer->c_str();
        return IDOK;
    }

    if (m_pDialog) {
        delete m_pDialog;
        m_pDialog = nullptr;
    }
    m_pDialog = new QFileDialog(m_pParent ? m_pParent->GetSafeWidget() : nullptr);
    QFileDialog& dialog = *m_pDialog;
    Configure(dialog);
    const int result = dialog.exec();
    // The list of completions of a typed name is a window of its own that
    // stays up, over the window and with the mouse and the keyboard, while
    // the hidden dialog lives on (see ~CFileDialog): it goes with the dialog.
    for (QCompleter* completer : dialog.findChildren<QCompleter*>())
        if (QAbstractItemView* popup = completer->popup(); popup && popup->isVisible()) popup->hide();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
    m_path = UnicodeToPath(dialog.selectedFiles().front()).c_str();
    return IDOK;
}

void CFileDialog::Configure(QFileDialog& dialog) const {
    // Qt's own dialog behaves the same on every desktop, and lets the
    // patterns match without regard to case.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(m_bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(m_flags & OFN_OVERWRITEPROMPT));
    dialog.setOption(QFileDialog::ReadOnly, false);

    QStringList names;
    std::vector<QStringList> patterns;
    for (const Filter& f : m_filters) {
        names << Cp932ToUnicode(f.first);
        QStringList p;
        for (const std::string& s : SplitPatterns(f.second)) p << Cp932ToUnicode(s);
        patterns.push_back(p);
    }
    if (!names.isEmpty()) dialog.setNameFilters(names);

    // The dialog would take the patterns from the display text and split them
    // at blanks; the patterns here are the filter's own, split at ';'.
    auto* model = dialog.findChild<QFileSystemModel*>();
    auto applyPatterns = [model, names, patterns](const QString& name) {
        const qsizetype i = names.indexOf(name);
        if (model && i >= 0) model->setNameFilters(patterns[static_cast<size_t>(i)]);
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, applyPatterns);
    if (!names.isEmpty()) applyPatterns(names.front());
}
