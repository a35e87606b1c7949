#include "app/tools/RowStatus.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QTimer>
#include <algorithm>

#include "platform/eventlist/ListModel.h"
#include "platform/eventlist/ReportView.h"
#include "platform/tuning/MessagePump.h"

RowStatus::RowStatus(ReportView* view) : QLabel(view->parentWidget()), m_view(view), m_watched(view) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextFormat(Qt::PlainText);
    setFont(view->font());
    // Clicks and drops go to the window behind it, as they did before it
    // was there (a right click on the background opens the window's menu).
    setAttribute(Qt::WA_TransparentForMouseEvents);
    view->installEventFilter(this);
    // Opaque, in the window's colour: a change of the line paints the line
    // alone, not the window behind it first.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    if (QAbstractItemModel* model = view->model()) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &RowStatus::changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &RowStatus::changed);
        // The list is emptied by the open command and at the start of every
        // listing: the line says so once the handler is done, when a
        // listing has put its rows in, so that it changes (and is painted)
        // once a listing, not twice.
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            QTimer::singleShot(0, this, [this] {
                if (!InMessagePump()) refresh();
            });
        });
    }
    if (QItemSelectionModel* selection = view->selectionModel())
        connect(selection, &QItemSelectionModel::currentChanged, this, &RowStatus::changed);
    follow();
    refresh();
    show();
}

QString RowStatus::textOf(int current, int rows, int listed) {
    if (listed < 0) {
        if (rows <= 0) return {};
        return QString::fromUtf16(u"行 %1 / %2")
            .arg(current >= 0 ? QString::number(current + 1) : QStringLiteral("-"))
            .arg(rows);
    }
    if (listed <= 0) return {};
    return QString::fromUtf16(u"行 %1 / %2 (絞り込み: 全 %3 行、%4 行を非表示)")
        .arg(current >= 0 ? QString::number(current + 1) : QStringLiteral("-"))
        .arg(rows)
        .arg(listed)
        .arg(listed - rows);
}

void RowStatus::setButton(QWidget* button) {
    m_button = button;
    follow();
    refresh();
}

void RowStatus::refresh() {
    if (!m_view || !m_view->model()) return;
    const QModelIndex current = m_view->currentIndex();
    const auto* list = qobject_cast<const ListModel*>(m_view->model());
    const int rows = m_view->model()->rowCount();
    // Rows the listing has that the view is not told of yet (a filter that
    // can't tell which it shows) are counted as hidden.
    const int listed = list && list->filtered() ? std::max(list->listedRows(), list->store().rowCount()) : -1;
    setText(textOf(current.isValid() ? current.row() : -1, rows, listed));
    if (m_button) m_button->setVisible(!text().isEmpty());
}

void RowStatus::changed() {
    if (!InMessagePump()) refresh();
}

bool RowStatus::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watched && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) follow();
    return QLabel::eventFilter(watched, event);
}

// Right under the list, as wide as it, as tall as a line of text; the
// button over its left end.
void RowStatus::follow() {
    if (!m_view) return;
    const QRect list = m_view->geometry();
    setGeometry(list.left(), list.bottom() + 2, list.width(), fontMetrics().height() + 2);
    if (m_button) {
        m_button->setGeometry(list.left(), list.bottom() + 2, std::min(m_button->sizeHint().width(), list.width() / 2),
                              height());
        m_button->raise();
    }
}
