#include "platform/tuning/PushButton.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
bool g_keepsPictures = true;
// A button shows a handful of looks; more than this means something changes
// on every paint (a style animating it), and keeping them buys nothing.
constexpr size_t kMaxPictures = 8;
}  // namespace

PushButton::PushButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    connect(this, &QAbstractButton::released, this, &PushButton::endHold);
}

void PushButton::setKeepsPictures(bool on) { g_keepsPictures = on; }

template <typename Release>
void PushButton::holdRelease(Release release) {
    m_hold.emplace(this);
    // The command run by the click may close the window and this button with it.
    const QPointer<PushButton> alive(this);
    release();
    if (alive) endHold();  // a release that clicked nothing (the pointer left the button)
}

// Qt's own end of a hold updates the button: its release is painted at the
// next paint of the window, with what the command changed.
void PushButton::endHold() { m_hold.reset(); }

void PushButton::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::ThemeChange:
    case QEvent::LocaleChange:
        m_pictures.clear();
        break;
    default:
        break;
    }
    QPushButton::changeEvent(event);
}

void PushButton::mouseReleaseEvent(QMouseEvent* event) {
    holdRelease([&] { QPushButton::mouseReleaseEvent(event); });
}

void PushButton::keyReleaseEvent(QKeyEvent* event) {
    holdRelease([&] { QPushButton::keyReleaseEvent(event); });
}

void PushButton::paintEvent(QPaintEvent* event) {
    QStyleOptionButton option;
    initStyleOption(&option);
    const QBrush background = palette().brush(backgroundRole());
    // Only a button that fills its background with one colour has a picture
    // of its own; one with an icon is painted as Qt paints it.
    if (!g_keepsPictures || !autoFillBackground() || background.style() != Qt::SolidPattern || !option.icon.isNull()) {
        QPushButton::paintEvent(event);
        return;
    }
    const Look look{static_cast<int>(option.state), static_cast<int>(option.features), size(), option.text,
                    option.palette.cacheKey(), font(), devicePixelRatioF(), static_cast<int>(option.direction)};
    const Picture* picture = nullptr;
    for (const Picture& p : m_pictures)
        if (p.look == look) {
            picture = &p;
            break;
        }
    if (!picture) {
        if (m_pictures.size() >= kMaxPictures) m_pictures.erase(m_pictures.begin());
        QPixmap pixmap(size() * look.pixelRatio);
        pixmap.setDevicePixelRatio(look.pixelRatio);
        pixmap.fill(background.color());
        {
            // As QPushButton::paintEvent draws, with what a painter on the
            // widget itself starts with.
            QStylePainter painter(&pixmap, this);
            painter.setFont(font());
            painter.setPen(palette().color(foregroundRole()));
            painter.setBrush(palette().brush(backgroundRole()));
            painter.setLayoutDirection(layoutDirection());
            painter.drawControl(QStyle::CE_PushButton, option);
        }
        m_pictures.push_back({look, std::move(pixmap)});
        picture = &m_pictures.back();
    }
    QPainter painter(this);
    painter.drawPixmap(event->rect(), picture->pixmap,
                       QRectF(QPointF(event->rect().topLeft()) * look.pixelRatio, QSizeF(event->rect().size()) * look.pixelRatio));
}
