#include "platform/CellGlyphs.h"

#include <QFont>
#include <QGlyphRun>
#include <QPainter>
#include <cmath>

namespace {

// The bytes drawn here and their characters: printable ASCII, and the
// half-width katakana of code page 932 (0xA1..0xDF, U+FF61..U+FF9F).
// Control bytes, DEL and double-byte characters go to the delegate (it
// shows a line feed as a second line).
char16_t characterOf(unsigned b) {
    if (b >= 0x20 && b <= 0x7E) return static_cast<char16_t>(b);
    if (b >= 0xA1 && b <= 0xDF) return static_cast<char16_t>(0xFF61 + (b - 0xA1));
    return 0;
}

}  // namespace

void CellGlyphs::prepare(const QFont& font) {
    m_ready = false;
    m_state.fill(Glyph::None);
    // The font the text layout takes for characters of no particular script
    // (and for the ellipsis); every character here is drawn with it, or
    // left to the delegate when it has no glyph for one.
    m_font = QRawFont::fromFont(font);
    if (!m_font.isValid()) return;
    QString characters;
    std::array<unsigned, 256> byteAt{};
    for (unsigned b = 0; b < 256; ++b) {
        if (const char16_t c = characterOf(b)) {
            byteAt[static_cast<size_t>(characters.size())] = b;
            characters += QChar(c);
        }
    }
    characters += QChar(0x2026);
    const QList<quint32> glyphs = m_font.glyphIndexesForString(characters);
    if (glyphs.size() != characters.size()) return;
    for (qsizetype i = 0; i + 1 < glyphs.size(); ++i) {
        if (glyphs[i] == 0) continue;
        const unsigned b = byteAt[static_cast<size_t>(i)];
        m_glyph[b] = glyphs[i];
        m_state[b] = Glyph::Unmeasured;
    }
    m_ellipsis = glyphs.back();
    QPointF ellipsisAdvance;
    if (m_ellipsis != 0 && !m_font.advancesForGlyphIndexes(&m_ellipsis, &ellipsisAdvance, 1)) m_ellipsis = 0;
    m_ellipsisAdvance = ellipsisAdvance.x();
    // A line of the layout is as high as its font's ascent and descent,
    // rounded up, and its baseline is the ascent below its top.
    m_ascent = m_font.ascent();
    m_lineHeight = static_cast<int>(std::ceil(m_font.ascent() + m_font.descent()));
    m_ready = true;
}

bool CellGlyphs::measure(unsigned char b) {
    if (m_state[b] == Glyph::Unmeasured) {
        QPointF a;
        const bool read = m_font.advancesForGlyphIndexes(&m_glyph[b], &a, 1);
        m_advance[b] = a.x();
        m_state[b] = read ? Glyph::Measured : Glyph::None;
    }
    return m_state[b] == Glyph::Measured;
}

bool CellGlyphs::draw(QPainter& painter, const QRect& cell, Qt::Alignment alignment, std::string_view bytes,
                      int margin) {
    if (!m_ready || bytes.empty()) return false;
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (horizontal != Qt::AlignLeft && horizontal != Qt::AlignRight) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    // A text ending in a line feed is two lines to the delegate, of which a
    // cell shows the first, ended with an ellipsis.
    const bool lineFeed = n >= 2 && data[n - 1] == '\n' && horizontal == Qt::AlignLeft;
    if (lineFeed) --n;
    const int room = cell.width() - 2 * margin;
    // Every byte must have a glyph; the advances are summed up to the room.
    qreal width = 0;
    bool tooWide = false;
    for (size_t i = 0; i < n; ++i) {
        if (m_state[data[i]] == Glyph::None) return false;
        if (tooWide) continue;
        if (!measure(data[i])) return false;
        width += m_advance[data[i]];
        tooWide = width > room;
    }

    // The layout leaves trailing blanks out of a line's width: a line that
    // fits only without them, and a right-aligned one, go to the delegate.
    const bool trailingBlank = data[n - 1] == ' ';
    size_t shown = n;
    bool ellipsis = tooWide;
    if (lineFeed && !tooWide) {
        // The first line and its ellipsis, when both fit; the delegate elides
        // a first line that fits only without it in a way of its own.
        if (trailingBlank || m_ellipsis == 0 || width + m_ellipsisAdvance > room) return false;
        ellipsis = true;
    } else if (tooWide) {
        // Cut off as the text engine elides to the right: it keeps
        // characters while their advances stay under the room less the
        // ellipsis's, and drops the one that reaches it.
        if (trailingBlank || n <= 1 || m_ellipsis == 0 || room < m_ellipsisAdvance) return false;
        const qreal available = room - m_ellipsisAdvance;
        qreal current = 0;
        size_t next = 0;
        do {
            shown = next++;
            current += m_advance[data[shown]];  // measured: it stops at the byte that made the text too wide
        } while (next < n && current < available);
    } else if (trailingBlank && horizontal == Qt::AlignRight) {
        return false;
    }

    const qsizetype glyphCount = static_cast<qsizetype>(shown) + (ellipsis ? 1 : 0);
    if (glyphCount == 0) return true;
    m_glyphs.resize(glyphCount);
    m_positions.resize(glyphCount);
    qreal x = 0;
    for (size_t i = 0; i < shown; ++i) {
        m_glyphs[static_cast<qsizetype>(i)] = m_glyph[data[i]];
        m_positions[static_cast<qsizetype>(i)] = QPointF(x, 0);
        x += m_advance[data[i]];
    }
    if (ellipsis) {
        m_glyphs[glyphCount - 1] = m_ellipsis;
        m_positions[glyphCount - 1] = QPointF(x, 0);
        x += m_ellipsisAdvance;
    }
    QGlyphRun run;
    run.setRawFont(m_font);
    run.setGlyphIndexes(m_glyphs);
    run.setPositions(m_positions);
    const qreal left = cell.left() + margin + (horizontal == Qt::AlignRight ? room - x : 0);
    const int top = cell.top() + (cell.height() - m_lineHeight) / 2;
    painter.drawGlyphRun(QPointF(left, top + m_ascent), run);
    return true;
}
