#pragma once
// A dialog's push button that keeps the pictures of its looks.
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
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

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
    std::vector<Picture> m_pictures;
};
