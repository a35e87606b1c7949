#pragma once
// A list cell's text drawn without laying it out.
//
// Qt's item delegate lays a cell's text out three times on every paint (its
// size, its elision, its drawing): each time the text is itemized by script,
// shaped with HarfBuzz and measured, and the first text of each script in a
// process looks up that script's fallback fonts with fontconfig.  The list's
// gothic font draws the characters of code page 932 one glyph each, with no
// kerning and no contextual forms, and so the characters of the same
// scripts that a text read as UTF-8 or Latin-1 has (Latin, Greek, Cyrillic,
// kana, Han and the common signs).  So this keeps each character's glyph and
// advance, read from the font the first time the character is drawn, and
// draws a cell as one glyph run where the delegate would draw it, cut off
// with an ellipsis as the delegate cuts a text too wide for its column: what
// reaches the paint engine is the same glyphs at the same places
// (tests/test_desktop.cpp and tests/test_texts.cpp compare the pixels).
// Cells with a control character (other than one line feed at the end), a
// byte the reading can't place (which shows as a marker), a character of
// another script, a mark, one outside the Basic Multilingual Plane or one
// the font lacks, or more than 256 bytes are left to the delegate.
// That spares a short listing's paint most of its processor time
// (bench/NOTES.md; TARVOK_BENCH_DELEGATE_CELLS=1 draws with the delegate).

#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRect>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "encoding/TextReading.h"

class QFont;
class QPainter;

class CellGlyphs {
public:
    // Takes the font the view draws its cells with.  Until then draw()
    // draws nothing.
    void prepare(const QFont& font);
    bool ready() const { return m_ready; }

    // Draws `bytes`, read as `reading` says, as the delegate draws a cell's
    // text of one line in `cell`, `margin` pixels in from either side,
    // aligned left or right, with the painter's pen.  False, with nothing
    // drawn, for the cells it leaves to the delegate.
    bool draw(QPainter& painter, const QRect& cell, Qt::Alignment alignment, std::string_view bytes,
              encoding::Reading reading, int margin);

private:
    struct Glyph {
        quint32 index = 0;  // 0: none, the character goes to the delegate
        qreal advance = 0;
        bool blank = false;     // white space
        bool extends = false;   // part of the character before it (ﾞ, ﾟ)
        bool read = false;      // looked up in the font
    };
    // The glyph of a character, by its value.  Each is read from the font
    // when first drawn: reading one loads its outline.  The glyphs are kept
    // in pages of 256 characters, made as a page's first character is drawn.
    const Glyph& glyphOf(char32_t c);
    Glyph lookUp(char32_t c) const;

    using Page = std::array<Glyph, 256>;
    QRawFont m_font;
    std::array<std::unique_ptr<Page>, 256> m_pages;
    Glyph m_ellipsis;
    qreal m_ascent = 0;
    int m_lineHeight = 0;
    bool m_ready = false;
    // Of the run being drawn.
    std::vector<char32_t> m_text;
    std::vector<const Glyph*> m_chars;
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
};
