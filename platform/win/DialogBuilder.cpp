#include "platform/win/DialogBuilder.h"

#include <QFontMetrics>
#include <QPainter>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QPaintEvent>
#include <optional>
#include <utility>

#include "platform/text/Cp932.h"
#include "platform/win/DialogHost.h"
#include "platform/tuning/FusionStyle.h"
#include "platform/win/Icons.h"
#include "platform/tuning/PushButton.h"
#include "platform/tuning/UpdatesHold.h"
#include "platform/eventlist/ReportView.h"

namespace {

// A progress bar that shows no text writes none out.  QProgressBar makes its
// text (three numbers written out in its locale) for every step it takes, to
// find whether the step moves the bar by a pixel, shown or not: most of what
// a listing's steps cost (bench/NOTES.md).
class ProgressBar : public QProgressBar {
public:
    using QProgressBar::QProgressBar;
    QString text() const override { return isTextVisible() ? QProgressBar::text() : QString(); }
};

// A list box under a style that shows the focus only on the current item
// (Fusion: the frame and the selection look the same with the focus and
// without).  A change of focus then repaints that item alone, not the whole
// list, its frame, its scroll bar and the window and group box behind them,
// as Qt's focus handling does: five paints and the layout of every item
// shown, for each click that takes the focus from the track list.  Under
// another style, which may draw the focus elsewhere, Qt's handling stays.
class ListBox : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void focusInEvent(QFocusEvent* event) override { onlyTheCurrentItem([&] { QListWidget::focusInEvent(event); }); }
    void focusOutEvent(QFocusEvent* event) override { onlyTheCurrentItem([&] { QListWidget::focusOutEvent(event); }); }

private:
    template <typename Change>
    void onlyTheCurrentItem(Change change) {
        QWidget* items = viewport();
        if (!items || !updatesEnabled() || !items->updatesEnabled() || !DrawnByFusion(*this)) {
            change();
            return;
        }
        // Gaining the focus may make the first item current.
        const QModelIndex before = currentIndex();
        {
            platform::UpdatesHold list(this, platform::UpdatesHold::NoUpdateAfter);
            platform::UpdatesHold shown(items, platform::UpdatesHold::NoUpdateAfter);
            change();
        }
        items->update(visualRect(before));
        if (currentIndex() != before) items->update(visualRect(currentIndex()));
    }
};

// MulDiv: a * b / c, rounded to the nearest integer.
int mulDiv(int a, int b, int c) { return static_cast<int>((static_cast<long long>(a) * b + c / 2) / c); }

QString text(const char* cp932) { return cp932 ? Cp932ToUnicode(cp932) : QString(); }

// A group box drawn as the classic dialog draws one: an etched frame over
// the whole rectangle, its top line through the middle of the title, which
// stands on it a little in from the left.  The style's own group box puts
// its frame a title's height down, onto the controls the template places
// inside.
class ClassicGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

    // Where the frame's lines run: the top one through the title's middle.
    QRect frameRect() const {
        const QFontMetrics fm(font());
        return rect().adjusted(0, fm.height() / 2, -1, -1);
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange) m_measuredTitle.reset();
        QGroupBox::changeEvent(event);
    }

    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        const QFontMetrics fm(font());
        const QRect frame = frameRect();
        // Etched: a dark line with a light one just below and right of it.
        p.setPen(palette().color(QPalette::Light));
        p.drawRect(frame.adjusted(1, 1, 0, 0));
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(frame.adjusted(0, 0, -1, -1));
        const QString title = this->title();
        if (title.isEmpty()) return;
        // A button pressed in the group repaints the group behind it, twice
        // a click, in the button's rectangle only: the title is measured
        // once per title and font, and drawn only where it shows, which
        // spares those repaints the title's layout (bench/NOTES.md).
        if (!m_measuredTitle || m_measuredTitle->first != title)
            m_measuredTitle.emplace(title, fm.horizontalAdvance(title));
        const QRect place(fm.averageCharWidth(), 0, m_measuredTitle->second + 4, fm.height());
        if (!event->region().intersects(place)) return;
        p.fillRect(place, palette().window());
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(place, Qt::AlignCenter | Qt::TextSingleLine, title);
    }

private:
    std::optional<std::pair<QString, int>> m_measuredTitle;  // a title and its width
};

QWidget* makeControl(const DialogItem& item, QWidget* parent) {
    const bool right = item.exStyle & WS_EX_RIGHT;
    switch (item.kind) {
    case ControlKind::Edit: {
        auto* w = new QLineEdit(parent);
        w->setFrame(item.style & WS_BORDER);
        w->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        return w;
    }
    case ControlKind::Static: {
        auto* w = new QLabel(text(item.text), parent);
        const Qt::Alignment h = (item.style & 0xF) == SS_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
        if (item.style & SS_SUNKEN) {
            w->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            w->setAlignment(h | Qt::AlignVCenter);
        } else {
            w->setAlignment(h | Qt::AlignTop);
        }
        w->setTextFormat(Qt::PlainText);
        return w;
    }
    case ControlKind::IconStatic: {
        auto* w = new QLabel(parent);
        w->setPixmap(IconToPixmap(AfxFindIcon(item.iconId), 32));
        w->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return w;
    }
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        auto* w = new PushButton(text(item.text), parent);
        const bool isDefault = item.kind == ControlKind::DefPushButton;
        w->setAutoDefault(isDefault);
        w->setDefault(isDefault);
        return w;
    }
    case ControlKind::GroupBox: {
        auto* w = new ClassicGroupBox(text(item.text), parent);
        // A group box only frames the controls drawn inside it; it takes no clicks.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->setFocusPolicy(Qt::NoFocus);
        return w;
    }
    case ControlKind::ListBox: {
        auto* w = new ListBox(parent);
        w->setVerticalScrollBarPolicy(item.style & WS_VSCROLL ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        w->setUniformItemSizes(true);
        if (item.style & LBS_EXTENDEDSEL) w->setSelectionMode(QAbstractItemView::ExtendedSelection);
        w->setProperty(kRightAlignedProperty, right);
        return w;
    }
    case ControlKind::ListView:
        return new ReportView(parent);
    case ControlKind::ProgressBar: {
        auto* w = new ProgressBar(parent);
        w->setTextVisible(false);
        w->setRange(0, 100);
        w->setValue(0);
        return w;
    }
    }
    return new QWidget(parent);
}

}  // namespace

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(width / 26 + 1) / 2, fm.height()};
}

QRect DialogUnitsToPixels(int x, int y, int w, int h, DialogBaseUnits u) {
    return QRect(mulDiv(x, u.cx, 4), mulDiv(y, u.cy, 8), mulDiv(w, u.cx, 4), mulDiv(h, u.cy, 8));
}

QFont DialogFont(const DialogTemplate& t) {
    QFont font;
    // The template names a Windows font; the gothic faces of Linux stand in for it.
    font.setFamilies({text(t.fontFace), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("IPAexGothic"), QStringLiteral("Noto Sans CJK JP"),
                      QStringLiteral("VL PGothic"), QStringLiteral("sans-serif")});
    font.setPixelSize(mulDiv(t.fontPoints, 96, 72));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void BuildDialog(DialogHost& host, const DialogTemplate& t) {
    const QFont font = DialogFont(t);
    host.setFont(font);
    host.setWindowTitle(text(t.caption));
    const DialogBaseUnits units = BaseUnitsOf(font);
    // A window that can be resized is never made smaller than its
    // template, which has room for every control; one that can't keeps the
    // template's size.
    const QSize size = DialogUnitsToPixels(0, 0, t.w, t.h, units).size();
    if (t.style & WS_THICKFRAME) {
        host.resize(size);
        host.setMinimumSize(size);
    } else {
        host.setFixedSize(size);
    }

    QWidget* previousStop = nullptr;
    std::vector<QWidget*> groupBoxes;
    for (const DialogItem& item : t.items) {
        QWidget* w = makeControl(item, &host);
        w->setGeometry(DialogUnitsToPixels(item.x, item.y, item.w, item.h, units));
        w->setObjectName(item.id == -1 ? QString() : QStringLiteral("ctl%1").arg(item.id));
        if (item.kind == ControlKind::GroupBox) groupBoxes.push_back(w);
        if (item.style & WS_TABSTOP) {
            w->setFocusPolicy(Qt::StrongFocus);
            if (previousStop) QWidget::setTabOrder(previousStop, w);
            previousStop = w;
        } else if (item.kind != ControlKind::GroupBox) {
            w->setFocusPolicy(Qt::NoFocus);
        }
        if (item.id != -1) host.addControl(item.id, w);
    }
    // Group boxes are drawn behind the controls they frame.
    for (QWidget* g : groupBoxes) g->lower();
}
