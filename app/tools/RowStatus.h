#pragma once
// The current row's number and the number of rows, "行 12 / 3456", in a
// line of its own under the event list's right end, where it follows the
// list as the list moves or grows; while a filter hides rows, the rows the
// listing has and how many are hidden too, "行 12 / 3456 (絞り込み: 全 10000
// 行、6544 行を非表示)".  Empty (and so nothing at all on the screen) while
// the listing has no rows, as before any listing.  A button may stand at
// the line's left end (the filter's), shown with the line.
//
// It changes as the current row and the rows change, but not while a
// handler lets window messages through (a listing adds rows at every pass):
// that handler refreshes it when it is done, and the line is painted once
// a listing.

#include <QLabel>
#include <QPointer>

class ReportView;

class RowStatus : public QLabel {
    Q_OBJECT
public:
    explicit RowStatus(ReportView* view);

    // Shows the current row and the count now.
    void refresh();
    // The text for a current row (-1 for none) of rows; of listed rows, when
    // a filter shows rows of them (-1: no filter).
    static QString textOf(int current, int rows, int listed = -1);
    // The button at the line's left end, shown while the line says
    // something.
    void setButton(QWidget* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void changed();

    QPointer<ReportView> m_view;
    QPointer<QWidget> m_button;
    // The view as the object whose events are filtered, for telling them
    // apart only: while the view is destroyed it is no ReportView any more.
    const QObject* m_watched;
};
