#include "app/TarvokDlg.h"

#include "app/AboutDlg.h"
#include "app/tools/Choices.h"
#include "app/tools/ListTools.h"
#include "platform/eventlist/ReportView.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QShortcut>
#include <QWidget>

#include <algorithm>
#include <iterator>

BEGIN_MESSAGE_MAP(CTarvokDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_ANALYZE, OnAnalyze)
ON_BN_CLICKED(IDC_SAVE, OnSaveResult)
ON_BN_CLICKED(IDC_HELPBUTTON, OnHelpButton)
ON_WM_DESTROY()
ON_LBN_DBLCLK(IDC_TRACKLIST, OnDblclkTrackList)
ON_WM_DROPFILES()
ON_COMMAND(IDM_OPENSTARTFILE, OnOpenStartFile)
END_MESSAGE_MAP()

namespace {

// How the controls follow the window as it grows past the template's size:
// the event list takes the extra width and height, the path box the extra
// width, and 参照 moves along with the path box's right end.  Every other
// control stays where the template puts it.
struct Growth {
    int id;
    bool moves;    // right, by the extra width
    bool widens;   // by the extra width
    bool deepens;  // by the extra height
};
constexpr Growth kGrowing[] = {
    {IDC_PATH, false, true, false},
    {IDC_BROWSE, true, false, false},
    {IDC_EVENTS, false, true, true},
};

}  // namespace

CTarvokDlg::CTarvokDlg(CWnd* pParent) : CDialog(IDD_TARVOK_DIALOG, pParent) { m_hIcon = AfxFindIcon(IDR_MAINFRAME); }

CTarvokDlg::~CTarvokDlg() = default;

namespace {

// The controls bound to members, by id.
constexpr int kBound[] = {IDC_PROGRESS, IDC_TRACKLIST, IDC_EVENTS, IDC_DIVISION, IDC_TRACKS, IDC_FORMAT, IDC_PATH};

}  // namespace

CWnd* CTarvokDlg::BoundControl(int id) {
    switch (id) {
    case IDC_PROGRESS: return &m_progress;
    case IDC_TRACKLIST: return &m_listTrack;
    case IDC_EVENTS: return &m_listEvent;
    case IDC_DIVISION: return &m_editDivision;
    case IDC_TRACKS: return &m_editTracks;
    case IDC_FORMAT: return &m_editFormat;
    case IDC_PATH: return &m_editPath;
    default: return nullptr;
    }
}

void CTarvokDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    for (const int id : kBound) DDX_Control(pDX, id, *BoundControl(id));
}

BOOL CTarvokDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    // The About item goes at the end of the system menu.  System command ids
    // below 0xF000 are free for the program; the low four bits are the
    // system's own, so the id keeps them clear.
    static_assert((IDM_ABOUTBOX & 0xFFF0) == IDM_ABOUTBOX);
    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
        CString strAboutMenu;
        strAboutMenu.LoadString(IDS_ABOUTBOX);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    m_listTrack.SetTipSource([this](int index) { return TrackTip(index); });

    // The window opens at the template's size: where the controls that grow
    // with it are then is where they start from.
    GetClientRect(&m_rcTemplate);
    m_rcGrowing.clear();
    for (const Growth& g : kGrowing) {
        RECT rect{};
        if (CWnd* control = GetDlgItem(g.id)) {
            control->GetWindowRect(&rect);
            ScreenToClient(&rect);
        }
        m_rcGrowing.push_back(rect);
    }

    RECT rect;
    m_listEvent.GetClientRect(&rect);
    const int width = rect.right - rect.left;
    struct Column {
        const char* text;
        int format;
        int width;
    };
    const Column columns[] = {
        {"Meas", LVCFMT_LEFT, width / 10},
        {"dTime", LVCFMT_RIGHT, width / 10},
        {"Event-Name", LVCFMT_LEFT, (width * 4) / 10},
        {"Event-Value", LVCFMT_LEFT, (width * 4) / 10},
    };
    LV_COLUMN column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    for (int i = 0; i < 4; ++i) {
        column.fmt = columns[i].format;
        column.cx = columns[i].width;
        column.pszText = const_cast<char*>(columns[i].text);
        m_listEvent.InsertColumn(i, &column);
    }

    m_session.close();
    m_pListTools = std::make_unique<ListTools>(m_session, qobject_cast<ReportView*>(m_listEvent.GetSafeWidget()),
                                               [this] { return ContinueModal() != FALSE; });
    // The track's timing is made on a thread of its own: the tools paint
    // and go on with it once it is there.
    m_session.makeTimingsBeside(m_pListTools->TimingReadyCall());
    RestoreChoices();
    AddMergeCommand();

    // The file from the command line opens once the window shows, so that
    // a message about it has the window behind it.
    if (!m_strStartFile.IsEmpty()) PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDM_OPENSTARTFILE), 0));
    return TRUE;
}

// Every track merged in time order: Ctrl+M wherever the focus is in the
// window, and an item of the event list's menu.
void CTarvokDlg::AddMergeCommand() {
    auto* view = qobject_cast<ReportView*>(m_listEvent.GetSafeWidget());
    if (!view) return;
    const QKeySequence key(Qt::CTRL | Qt::Key_M);
    QObject::connect(new QShortcut(key, view->window()), &QShortcut::activated, view, [this] { OnAnalyzeAll(); });
    view->addMenuPart([this, key](QMenu& menu) {
        menu.addSeparator();
        QAction* all = menu.addAction(QString::fromUtf16(u"全トラックを時間順に一覧(&M)"), [this] { OnAnalyzeAll(); });
        all->setShortcut(key);
        all->setEnabled(m_session.file().loaded() && !m_session.listing().running);
    });
}

void CTarvokDlg::OnOpenStartFile() {
    const CString path = m_strStartFile;
    m_strStartFile = CString();
    if (!path.IsEmpty() && !m_session.listing().running) OpenMidiFile(path);
}

// A double click on a track number lists that track, as 解析開始 does.
void CTarvokDlg::OnDblclkTrackList() { OnAnalyze(); }

// One file dropped on the window opens as one picked with 参照 does; not
// while a track is listed, when 参照 can't be pressed either.
void CTarvokDlg::OnDropFiles(HDROP hDropInfo) {
    if (m_session.listing().running || DragQueryFile(hDropInfo, 0xFFFFFFFF, nullptr, 0) != 1) return;
    std::string path(DragQueryFile(hDropInfo, 0, nullptr, 0), '\0');
    DragQueryFile(hDropInfo, 0, path.data(), static_cast<UINT>(path.size() + 1));
    OpenMidiFile(CString(std::string_view(path)));
}

void CTarvokDlg::OnDestroy() {
    Default();
    KeepChoices();
    m_session.close();
    if (CWinApp* app = AfxGetApp()) app->WinHelp(0, HELP_QUIT);
}

namespace {

// Keeps the window's size, place and maximized state (saveGeometry's bytes)
// as they change while it is shown: when it closes it is hidden first, and
// the window manager's frame of a hidden window is no longer known.
class PlaceWatch : public QObject {
public:
    PlaceWatch(QWidget* window, QByteArray& geometry) : QObject(window), m_window(window), m_geometry(geometry) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == m_window && m_window->isVisible() && !m_window->isMinimized() &&
            (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowStateChange))
            m_geometry = m_window->saveGeometry();
        return false;
    }

private:
    QWidget* m_window;
    QByteArray& m_geometry;
};

}  // namespace

void CTarvokDlg::RestoreChoices() {
    // A file that is missing, broken or of a newer version gives none: the
    // window opens as its template says.
    m_pChoices = std::make_unique<Choices>(ReadChoices(ChoicesFile()));
    QWidget* window = GetSafeWidget();
    if (!window) return;
    if (!m_pChoices->windowGeometry.isEmpty() && !window->restoreGeometry(m_pChoices->windowGeometry))
        m_pChoices->windowGeometry.clear();
    new PlaceWatch(window, m_pChoices->windowGeometry);
    if (m_pListTools) m_pListTools->Restore(*m_pChoices);
}

void CTarvokDlg::KeepChoices() {
    if (!m_pChoices) return;
    if (m_pListTools) m_pListTools->Keep(*m_pChoices);
    if (const CString folder = DialogFolder(); !folder.IsEmpty()) m_pChoices->folder = std::string(folder.View());
    // One that can't be written keeps what it had; nothing to tell.
    WriteChoices(ChoicesFile(), *m_pChoices);
}

void CTarvokDlg::OnSysCommand(UINT nID, LPARAM) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else {
        Default();
    }
}

void CTarvokDlg::OnSize(UINT nType, int cx, int cy) {
    if (nType == SIZE_MINIMIZED || m_rcGrowing.size() != std::size(kGrowing)) return;
    // The window is never smaller than its template.
    const int dx = std::max(0, cx - m_rcTemplate.right);
    const int dy = std::max(0, cy - m_rcTemplate.bottom);
    for (size_t i = 0; i < std::size(kGrowing); ++i) {
        const Growth& g = kGrowing[i];
        const RECT& r = m_rcGrowing[i];
        const int x = r.left + (g.moves ? dx : 0), width = r.right - r.left + (g.widens ? dx : 0);
        const int height = r.bottom - r.top + (g.deepens ? dy : 0);
        // The list's place is shared with the piano roll when it is shown.
        if (RollPane* roll = m_pListTools ? m_pListTools->Roll() : nullptr; roll && g.id == IDC_EVENTS)
            roll->place(QRect(x, r.top, width, height));
        else if (CWnd* control = GetDlgItem(g.id))
            control->MoveWindow(x, r.top, width, height);
    }
}

void CTarvokDlg::OnPaint() {
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

    // The icon goes in the middle of the client area.
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    RECT rect;
    GetClientRect(&rect);
    const int x = (rect.right - rect.left - cxIcon + 1) / 2;
    const int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

// Shown while the minimized window is dragged.
HCURSOR CTarvokDlg::OnQueryDragIcon() { return m_hIcon; }

void CTarvokDlg::OnHelpButton() {
    if (CWinApp* app = AfxGetApp()) app->WinHelp(0, HELP_CONTENTS);
}
