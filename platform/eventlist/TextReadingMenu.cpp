/*
 * Hooks a submenu of text readings into a report view's context menu. The call itself only
 * registers a callback; the submenu is built from the model's current state at each opening, and a
 * pick goes straight to the model, so no choice is kept here.
 */
#include "platform/eventlist/TextReadingMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QString>

#include "platform/eventlist/ListModel.h"
#include "platform/eventlist/ReportView.h"

namespace {

QString ReadingName(encoding::Reading reading) {
    switch (reading) {
    case encoding::Reading::Utf8: return QStringLiteral("UTF-8");
    case encoding::Reading::Latin1: return QStringLiteral("Latin-1");
    // Cp932 lands here, and so would Auto, which the caller filters out first.
    default: return QStringLiteral("Shift-JIS");
    }
}

}  // namespace

void AddTextReadingMenu(ReportView& view) {
    // Once a view, however often a model is set on it.
    static constexpr char kAdded[] = "tarvokTextReadingMenu";
    // addMenuPart only appends, so a second call without this check would show the submenu twice.
    if (view.property(kAdded).toBool()) return;
    view.setProperty(kAdded, true);
    view.addMenuPart([&view](QMenu& menu) {
        // Looked up at each opening, so a model set later is the one used; another kind of model
        // gets no submenu.
        auto* list = qobject_cast<ListModel*>(view.model());
        if (!list) return;
        struct Item {
            encoding::Reading reading;
            const char16_t* text;
        };
        static constexpr Item kItems[] = {
            {encoding::Reading::Cp932, u"Shift-JIS(&S)"},
            {encoding::Reading::Utf8, u"UTF-8(&U)"},
            {encoding::Reading::Latin1, u"Latin-1(&L)"},
            {encoding::Reading::Auto, u"自動(&A)"},
        };
        // Made each time the menu opens, and gone with it.
        QMenu* readings = menu.addMenu(QString::fromUtf16(u"文字コード(&E)"));
        // Exclusive by default, which makes the checkable items act as radio buttons.
        auto* group = new QActionGroup(readings);
        for (const Item& item : kItems) {
            QAction* action = readings->addAction(QString::fromUtf16(item.text));
            action->setCheckable(true);
            const bool autoItem = item.reading == encoding::Reading::Auto;
            // 自動 says what it reads the open file's texts as.
            if (autoItem && list->autoFound() != encoding::Reading::Auto)
                action->setText(QString::fromUtf16(u"自動 (%1)(&A)").arg(ReadingName(list->autoFound())));
            // setChecked doesn't emit triggered, so opening the menu never changes the reading.
            action->setChecked(autoItem ? encoding::IsAuto(list->textReading()) : list->textReading() == item.reading);
            group->addAction(action);
            const encoding::Reading reading = item.reading;
            QObject::connect(action, &QAction::triggered, list, [list, reading] { list->setTextReading(reading); });
        }
    });
}
