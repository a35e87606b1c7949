#include "platform/win/CFileDialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <vector>

#include "platform/win/CWnd.h"
#include "platform/text/Cp932.h"
#include "hooks/Seams.h"

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR, LPCTSTR, DWORD flags, LPCTSTR filter, CWnd* parent)
    : m_bOpen(openFileDialog), m_flags(flags), m_filters(ParseFilter(filter)), m_pParent(parent) {}

namespace {
// A pattern that Qt's filter text can carry: no blank (Qt's separator), no
// parenthesis, quote or backslash, nothing outside ASCII.
bool carriedByQt(const std::string& pattern) {
    if (pattern.empty()) return false;
    for (const char c : pattern)
        if (c <= ' ' || c > '~' || c == '(' || c == ')' || c == '"' || c == '\'' || c == '\\' || c == '`')
            return false;
    return true;
}

// A filter as Qt's dialog takes it: "TEXT (PATTERN PATTERN ...)".  Patterns
// it could not carry are left out; a filter left with none matches every file.
QString QtNameFilter(const CFileDialog::Filter& filter) {
    QStringList patterns;
    for (const std::string& pattern : CFileDialog::SplitPatterns(filter.second))
        if (carriedByQt(pattern)) patterns << QString::fromLatin1(pattern);
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    return Cp932ToUnicode(filter.first) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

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
// round trips to the X server, during which the window could not repaint what
// the dialog had covered (bench/NOTES.md).  The dialog is hidden when DoModal
// returns and deleted a while after the command that asked for it is over,
// once the window has painted what the command changed and what the dialog
// had covered.  The teardown costs the same, after the picture is up to date.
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
    auto& seams = hooks::testing::TheSeams();
    if (seams.active) {
        seams.fileRequests.push_back(
            {m_bOpen != FALSE, m_flags, m_filters, m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : ""});
        hooks::testing::FileAnswer answer(std::nullopt);
        if (!seams.fileAnswers.empty()) {
            answer = seams.fileAnswers.front();
            seams.fileAnswers.pop_front();
        }
        if (!answer.path) return IDCANCEL;
        m_path = answer.path->c_str();
        m_nFilterIndex = static_cast<DWORD>(answer.fileType);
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
    m_nFilterIndex = FilterIndexOf(dialog.selectedNameFilter());
    return IDOK;
}

DWORD CFileDialog::FilterIndexOf(const QString& selected) const {
    // Qt 6.4's dialog, with HideNameFilterDetails, gives the text it shows
    // (the filter's own), not the filter it was given; both are looked for.
    for (size_t i = 0; i < m_filters.size(); ++i)
        if (selected == QtNameFilter(m_filters[i]) || selected == Cp932ToUnicode(m_filters[i].first).simplified())
            return static_cast<DWORD>(i + 1);
    return 1;
}

void CFileDialog::Configure(QFileDialog& dialog) const {
    // Qt's own dialog behaves the same on every desktop, and lets the
    // patterns match without regard to case.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(m_bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(m_flags & OFN_OVERWRITEPROMPT));
    dialog.setOption(QFileDialog::ReadOnly, false);

    // Qt takes a filter's patterns from the last parentheses of its text,
    // separated by blanks (the form QFileDialog::setNameFilter documents),
    // and with HideNameFilterDetails shows the text before them: each filter
    // goes to Qt as its own text followed by its own patterns,
    // "MIDIﾌｧｲﾙ(*.RMI;*.MID) (*.RMI *.MID)", and shows as its own text.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    QStringList filters;
    for (const Filter& f : m_filters) filters << QtNameFilter(f);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);

    if (m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir) {
        const QString folder = PathToUnicode(m_ofn.lpstrInitialDir);
        if (QFileInfo(folder).isDir()) dialog.setDirectory(folder);
    }
}
