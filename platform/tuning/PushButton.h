#pragma once
// A dialog's push button that keeps its pictures and paints its release
// with what its command changes.
//
// Qt paints a button anew for every press, release, greying and focus
// change; each paint lays out and shapes the label again (the style draws
// it with QPainter::drawText).  The button fills its own background
// (CDialog), so its picture is all its own: this keeps the picture of each
// look it has had (pressed or not, grey or not, with the focus or not, under
// the mouse or not) and paints a look it has had before as that picture,
// pixel for pixel what the style would draw again.
//
// Qt also paints a released button at once, before its command runs, and
// the window paints again when the command is done: two paints for a
// command that takes less than a frame.  Here the release is painted with
// the rest, at the next pass of the event loop (a command that takes longer
// lets window messages through once a frame, and the release is painted
// then).
//
// Measured in the real window (bench/window-bench, three runs interleaved
// with the build before): a click on a button whose command does nothing
// took 1.1-1.7 ms of the process's processor time before and 0.86-1.15 ms
// with this, a listing of 50 events from its click to its last paint
// 1.9-2.3 ms before and 1.8-2.0 ms with this.

#include <QFont>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <vector>

class PushButton : public QPushButton {
    Q_OBJECT
public:
    explicit PushButton(const QString& text, QWidget* parent = nullptr);

    // Off, every paint is the style's own (for tests and measurements).
    static void setKeepsPictures(bool on);

protected:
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
        // Compared as fonts: QFont::key() writes the whole font out as text,
        // which was 40% of this paint's processor time.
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
    bool m_holding = false;
};
