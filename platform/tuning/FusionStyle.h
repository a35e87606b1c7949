#pragma once
// Whether a widget is drawn by Qt's Fusion style: the controls that count on
// how Fusion draws them (ListBox, ReportView's scroll bars) are tested
// against it, and under any other style leave Qt's handling as it is.

#include <QStyle>
#include <QWidget>

inline bool DrawnByFusion(const QWidget& widget) {
    return widget.style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}
