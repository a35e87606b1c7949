#pragma once
// A dialog's push button that keeps the pictures of its looks and paints
// its release with what its command changes.
//
// Qt paints a button anew for every press, release, greying and focus
// change; each paint lays out and shapes the label again (the style draws
// it with QPainter::drawText).  The button fills its own background
// (CDialog), so its picture is all its own: this keeps the picture of each
// look it has had (pressed or not, grey or not, with the focus or not, under
// the mouse or not) and paints a look it has had before as that picture,
// without the label's layout (what that saves a click: bench/NOTES.md).
// It depends on the style drawing a button the same for the same option,
// text, size, font, palette and pixel ratio: the pictures go with every
// change of style, font, palette, theme or locale, and a test compares them
// with the style's own drawing in every look and after a change of style.
//
// Qt also paints a released button at once (QAbstractButton repaints it
// before it tells the click), and the window paints again when the command
// is done: two passes of painting for a command that takes less than a
// frame.  Here the button's updates are held (UpdatesHold.h, Qt's own hold)
// from the release until the button has told it, before its command runs,
// and the release is painted with the rest, at the next pass of the event
// loop (a command that takes longer lets window messages through once a
// frame, and the release is painted then).  A test checks that no paint
// comes between the release and the command.

#include <QFont>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <optional>
#include <vector>

#include "platform/tuning/UpdatesHold.h"

class PushButton : public QPushButton {
    Q_OBJECT
public:
    explicit PushButton(const QString& text, QWidget* parent = nullptr);

    // Off, every paint is the style's own (for tests and measurements).
    static void setKeepsPictures(bool on);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    struct Look {
        int state = 0;
        int features = 0;
        QSize size;
        QString text;
        qint64 palette = 0;
        // Compared as fonts: QFont::key() writes the whole font out as text.
        QFont font;
        qreal pixelRatio = 1;
        int direction = 0;
        bool operator==(const Look&) const = default;
    };
    struct Picture {
        Look look;
        QPixmap pixmap;
    };
    // Runs a release with the button's own repaints held back until it has
    // told its release (before its command runs), then asks for one paint.
    template <typename Release>
    void holdRelease(Release release);
    void endHold();

    std::vector<Picture> m_pictures;
    std::optional<platform::UpdatesHold> m_hold;
};
