#include "app/tools/BoxPlace.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

constexpr int kGap = 8;

bool Free(const QRect& at, const QRect& room, const std::vector<QRect>& others) {
    if (!room.contains(at)) return false;
    return std::none_of(others.begin(), others.end(), [&at](const QRect& other) { return other.intersects(at); });
}

// The place at x, from y down past the other boxes in the way, inside room.
std::optional<QPoint> Down(int x, int y, const QSize& box, const QRect& room, const std::vector<QRect>& others) {
    for (;;) {
        const QRect at(QPoint(x, y), box);
        if (!room.contains(at)) return std::nullopt;
        const auto in = std::find_if(others.begin(), others.end(), [&at](const QRect& other) { return other.intersects(at); });
        if (in == others.end()) return at.topLeft();
        y = in->bottom() + 1 + kGap;
    }
}

}  // namespace

QPoint PlaceBox(const QSize& box, const QRect& window, const QRect& list, const QRect& screen,
                const std::vector<QRect>& others) {
    const int top = std::max(window.top(), screen.top());
    // Beside the window, right then left, from its top down.
    if (const auto right = Down(window.right() + 1 + kGap, top, box, screen, others)) return *right;
    if (const auto left = Down(window.left() - kGap - box.width(), top, box, screen, others)) return *left;
    // Over the list, in its lower right corner, then its upper right, its
    // lower left and its upper left.
    const QRect inside = list.adjusted(kGap, kGap, -kGap, -kGap) & screen;
    const QPoint corners[] = {
        {inside.right() + 1 - box.width(), inside.bottom() + 1 - box.height()},
        {inside.right() + 1 - box.width(), inside.top()},
        {inside.left(), inside.bottom() + 1 - box.height()},
        {inside.left(), inside.top()},
    };
    for (const QPoint& corner : corners)
        if (Free(QRect(corner, box), inside, others)) return corner;
    // No room anywhere (a small screen): over the list's lower right, on
    // the screen.
    return {std::clamp(corners[0].x(), screen.left(), std::max(screen.left(), screen.right() + 1 - box.width())),
            std::clamp(corners[0].y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - box.height()))};
}

void ShowBox(QDialog* box, QWidget* window, const QWidget* list, QWidget* focus, const std::optional<QPoint>& kept,
             const std::vector<const QWidget*>& others) {
    // Moved once (Qt::WA_Moved), by this or by the user: where it is.
    if (!box->testAttribute(Qt::WA_Moved)) {
        box->adjustSize();
        // Its frame: the window's frame around its size, as the window
        // manager will put one round it.
        const QMargins frame(window->geometry().left() - window->frameGeometry().left(),
                             window->geometry().top() - window->frameGeometry().top(),
                             window->frameGeometry().right() - window->geometry().right(),
                             window->frameGeometry().bottom() - window->geometry().bottom());
        const QSize size = box->size().grownBy(frame);
        const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        const QRect room = screen ? screen->availableGeometry() : QRect(window->frameGeometry().topLeft(), size * 4);
        QPoint at;
        // One list of the screens: screens() gives a new one each call.
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (kept && std::any_of(screens.begin(), screens.end(),
                                [&](const QScreen* s) { return s->availableGeometry().contains(QRect(*kept, size)); })) {
            at = *kept;
        } else {
            std::vector<QRect> shown;
            for (const QWidget* other : others)
                if (other && other != box && other->isVisible()) shown.push_back(other->frameGeometry());
            const QRect listRect(list->mapToGlobal(QPoint(0, 0)), list->size());
            at = PlaceBox(size, window->frameGeometry(), listRect, room, shown);
        }
        box->move(at);
    }
    box->show();
    box->raise();
    box->activateWindow();
    focus->setFocus(Qt::ShortcutFocusReason);
    if (auto* field = qobject_cast<QLineEdit*>(focus)) field->selectAll();
}
