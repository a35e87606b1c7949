#include "platform/win/MessageBoxDetail.h"

#include <QLabel>
#include <QMessageBox>

bool SetPlainInformativeText(QMessageBox& box, const QString& detail) {
    box.setInformativeText(detail);
    if (detail.isEmpty()) return true;
    // The box's own text comes first among its labels, should it read the same.
    QLabel* shown = nullptr;
    for (QLabel* label : box.findChildren<QLabel*>())
        if (label->text() == detail) shown = label;
    if (!shown) return false;
    shown->setTextFormat(Qt::PlainText);
    shown->setWordWrap(false);
    return true;
}
