/*
 * Adds a submenu of text encodings to a list view's menu, with the model's present reading ticked;
 * choosing an entry sets that reading on the model.
 */
#include "app/tools/TextReadingMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QString>

#include "platform/eventlist/ListModel.h"
#include "platform/eventlist/ReportView.h"

void AddTextReadingMenu(ReportView& view) {
    // Once a view, however often a model is set on it.
    static constexpr char kAdded[] = "tarvokTextReadingMenu";
    if (view.property(kAdded).toBool()) return;
    view.setProperty(kAdded, true);
    view.addMenuPart([&view](QMenu& menu) {
        // Looked up as the menu is filled, not when the part is added, so a model set on the view
        // later is the one acted on.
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
        // An action group is exclusive by default, so one entry at a time is ticked.
        auto* group = new QActionGroup(readings);
        for (const Item& item : kItems) {
            QAction* action = readings->addAction(QString::fromUtf16(item.text));
            action->setCheckable(true);
            action->setChecked(list->textReading() == item.reading);
            group->addAction(action);
            const encoding::Reading reading = item.reading;
            // With list as the context object, the connection ends if the model is destroyed
            // first.
            QObject::connect(action, &QAction::triggered, list, [list, reading] { list->setTextReading(reading); });
        }
    });
}
