#include "app/TarvokDlg.h"

BEGIN_MESSAGE_MAP(CTarvokDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_ANALYZE, OnAnalyze)
ON_BN_CLICKED(IDC_SAVE, OnSaveResult)
ON_BN_CLICKED(IDC_HELPBUTTON, OnHelpButton)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTarvokDlg::CTarvokDlg(CWnd* pParent) : CDialog(IDD_TARVOK_DIALOG, pParent) { m_hIcon = AfxFindIcon(IDR_MAINFRAME); }

CTarvokDlg::~CTarvokDlg() {
    if (m_bDataOwned) delete[] m_pData;
}

void CTarvokDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Control(pDX, IDC_TRACKLIST, m_listTrack);
    DDX_Control(pDX, IDC_EVENTS, m_listEvent);
    DDX_Control(pDX, IDC_DIVISION, m_editDivision);
    DDX_Control(pDX, IDC_TRACKS, m_editTracks);
    DDX_Control(pDX, IDC_FORMAT, m_editFormat);
    DDX_Control(pDX, IDC_PATH, m_editPath);
}

BOOL CTarvokDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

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
    m_lvColumn.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    for (int i = 0; i < 4; ++i) {
        m_lvColumn.fmt = columns[i].format;
        m_lvColumn.cx = columns[i].width;
        m_lvColumn.pszText = const_cast<char*>(columns[i].text);
        m_listEvent.InsertColumn(i, &m_lvColumn);
    }

    if (m_bDataOwned) delete[] m_pData;
    m_bDataOwned = FALSE;
    m_pData = nullptr;
    return TRUE;
}

void CTarvokDlg::OnDestroy() {
    Default();
    delete[] m_pData;
    m_pData = nullptr;
    m_bDataOwned = FALSE;
    m_nFileSize = 0;
}

void CTarvokDlg::OnSysCommand(UINT, LPARAM) { Default(); }

void CTarvokDlg::OnPaint() { Default(); }

HCURSOR CTarvokDlg::OnQueryDragIcon() { return m_hIcon; }

void CTarvokDlg::OnHelpButton() {}
