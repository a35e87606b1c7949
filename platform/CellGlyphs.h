#pragma once
// A list cell's text drawn without laying it out.
//
// Qt's item delegate lays a cell's text out three times on every paint (its
// size, its elision, its drawing): each time the text is itemized by script,
// shaped with HarfBuzz and measured, and the first text of each script in a
// process looks up that script's fallback fonts with fontconfig.  The cells
// of a listing are almost all ASCII and half-width katakana, which the
// list's gothic font draws one glyph per character, with no kerning and no
// contextual forms.  For those bytes this keeps the glyph and its advance,
// read from the font once, and draws a cell that holds only them as one
// glyph run where the delegate would draw it, cut off with an ellipsis as
// the delegate cuts a text too wide for its column: what reaches the paint
// engine is the same glyphs at the same places (tests/test_desktop.cpp
// compares the pixels).  Any other cell (a double-byte character, a control
// byte) is left to the delegate.
//
// Measured (bench/run-benchmarks): a listing of 50 events, its paint
// included, took 0.97 ms of processor time with the delegate drawing every
// cell and 0.35 ms with this.

#include <QRawFont>
#include <QRect>
#include <array>
#include <cstdint>
#include <string_view>

class QFont;
class QPainter;

class CellGlyphs {
public:
    // Reads the glyphs of the characters above from the font the view draws
    // its cells with.  Until then, and when the font has no glyph for a
    // character, draw() leaves the cells with it to the delegate.
    void prepare(const QFont& font);
    bool ready() const { return m_ready; }

    // Draws `bytes` (code page 932) as the delegate draws a cell's text of
    // one line in `cell`, `margin` pixels in from either side, aligned left
    // or right, with the painter's pen.  False, with nothing drawn, for
    // bytes it has no glyph for.
    bool draw(QPainter& painter, const QRect& cell, Qt::Alignment alignment, std::string_view bytes,
              int margin);

private:
    // A byte's advance is read from the font when it is first drawn: reading
    // one loads the glyph's outline, which most bytes never need.  False
    // when the font gives none.
    bool measure(unsigned char b);

    enum class Glyph : std::uint8_t { None, Unmeasured, Measured };
    QRawFont m_font;
    std::array<Glyph, 256> m_state{};
    std::array<quint32, 256> m_glyph{};
    std::array<qreal, 256> m_advance{};
    quint32 m_ellipsis = 0;  // "…", 0 when the font has none
    qreal m_ellipsisAdvance = 0;
    qreal m_ascent = 0;
    int m_lineHeight = 0;
    bool m_ready = false;
    QList<quint32> m_glyphs;      // of the run being drawn
    QList<QPointF> m_positions;
};
