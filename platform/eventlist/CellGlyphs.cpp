#include "platform/eventlist/CellGlyphs.h"

#include <QFont>
#include <QGlyphRun>
#include <QPainter>
#include <cmath>

namespace {

// Longer texts are cut off by any column the window has; the delegate
// draws them (and the view shows at most 2,048 bytes of a cell).
constexpr size_t kMaxBytes = 256;

// The scripts the list's font draws one glyph a character, as the text
// layout would with the same font: those of code page 932.  Text of other
// scripts may be shaped, reordered or given fonts of their own.
bool DrawnOneToOne(QChar::Script script) {
    switch (script) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
        return true;
    default:
        return false;
    }
}

}  // namespace

void CellGlyphs::prepare(const QFont& font) {
    m_ready = false;
    for (auto& page : m_pages) page.reset();
    // The font the text layout takes for characters of no particular script
    // and for the ellipsis.  Every character drawn here is drawn with it;
    // the delegate draws those it lacks.
    m_font = QRawFont::fromFont(font);
    if (!m_font.isValid()) return;
    m_ellipsis = {};
    const QList<quint32> e = m_font.glyphIndexesForString(QString(QChar(0x2026)));
    QPointF advance;
    if (e.size() == 1 && e[0] != 0 && m_font.advancesForGlyphIndexes(&e[0], &advance, 1))
        m_ellipsis = {e[0], advance.x()};
    // A line of the layout is as high as its font's ascent and descent,
    // rounded up, and its baseline is the ascent below its top.
    m_ascent = m_font.ascent();
    m_lineHeight = static_cast<int>(std::ceil(m_font.ascent() + m_font.descent()));
    m_ready = true;
}

const CellGlyphs::Glyph& CellGlyphs::glyphOf(char32_t c) {
    static const Glyph kNone;
    if (c >= 0x10000) return kNone;  // two UTF-16 units: the delegate's
    std::unique_ptr<Page>& page = m_pages[c >> 8];
    if (!page) page = std::make_unique<Page>();
    Glyph& slot = (*page)[c & 0xFF];
    if (!slot.read) slot = lookUp(c);
    return slot;
}

CellGlyphs::Glyph CellGlyphs::lookUp(char32_t c) const {
    Glyph none;
    none.read = true;
    const QChar character(static_cast<char16_t>(c));
    // Controls, format characters, marks, line and paragraph separators,
    // private and unassigned ones, and other scripts: the delegate's.
    switch (character.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return none;
    default:
        break;
    }
    if (character.isMark() || !DrawnOneToOne(character.script())) return none;
    const QList<quint32> index = m_font.glyphIndexesForString(QString(character));
    QPointF advance;
    if (index.size() != 1 || index[0] == 0 || !m_font.advancesForGlyphIndexes(&index[0], &advance, 1)) return none;
    // The half-width voiced and semi-voiced sound marks extend the character
    // before them into one grapheme, which elision keeps or drops whole.
    return {index[0], advance.x(), character.isSpace(), c == 0xFF9E || c == 0xFF9F, true};
}

bool CellGlyphs::draw(QPainter& painter, const QRect& cell, Qt::Alignment alignment, std::string_view bytes,
                      encoding::Reading reading, int margin) {
    if (!m_ready || bytes.empty() || bytes.size() > kMaxBytes) return false;
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    if (horizontal != Qt::AlignLeft && horizontal != Qt::AlignRight) return false;
    // The characters; a byte that is none shows as a marker, which the
    // delegate draws.
    bool marked = false;
    m_text.clear();
    encoding::Read(
        bytes, reading, [this](char32_t c) { m_text.push_back(c); }, [&marked](unsigned char) { marked = true; });
    if (marked) return false;
    size_t n = m_text.size();
    // A text ending in a line feed is two lines to the delegate, of which a
    // cell shows the first, ended with an ellipsis.
    const bool lineFeed = n >= 2 && m_text[n - 1] == '\n' && horizontal == Qt::AlignLeft;
    if (lineFeed) --n;

    // Every character must have a glyph of the font.
    m_chars.clear();
    qreal width = 0;
    for (size_t i = 0; i < n; ++i) {
        const Glyph& g = glyphOf(m_text[i]);
        if (g.index == 0) return false;
        m_chars.push_back(&g);
        width += g.advance;
    }
    const size_t count = m_chars.size();
    const int room = cell.width() - 2 * margin;
    const bool tooWide = width > room;

    // The layout leaves trailing blanks out of a line's width: a line that
    // fits only without them, and a right-aligned one, go to the delegate.
    const bool trailingBlank = m_chars.back()->blank;
    size_t shown = count;
    bool ellipsis = tooWide;
    if (lineFeed && !tooWide) {
        // The first line and its ellipsis, when both fit; the delegate elides
        // a first line that fits only without it in a way of its own.
        if (trailingBlank || m_ellipsis.index == 0 || width + m_ellipsis.advance > room) return false;
        ellipsis = true;
    } else if (tooWide) {
        // Cut off as the text engine elides to the right: it keeps
        // graphemes while their advances stay under the room less the
        // ellipsis's, and drops the one that reaches it.
        if (trailingBlank || count <= 1 || m_ellipsis.index == 0 || room < m_ellipsis.advance) return false;
        const qreal available = room - m_ellipsis.advance;
        qreal current = 0;
        size_t next = 0;
        do {
            shown = next;
            do current += m_chars[next++]->advance;
            while (next < count && m_chars[next]->extends);
        } while (next < count && current < available);
    } else if (trailingBlank && horizontal == Qt::AlignRight) {
        return false;
    }

    m_glyphs.resize(static_cast<qsizetype>(shown));
    m_positions.resize(static_cast<qsizetype>(shown));
    qreal x = 0;
    for (size_t i = 0; i < shown; ++i) {
        m_glyphs[static_cast<qsizetype>(i)] = m_chars[i]->index;
        m_positions[static_cast<qsizetype>(i)] = QPointF(x, 0);
        x += m_chars[i]->advance;
    }
    if (ellipsis) {
        m_glyphs.append(m_ellipsis.index);
        m_positions.append(QPointF(x, 0));
        x += m_ellipsis.advance;
    }
    if (m_glyphs.isEmpty()) return true;
    QGlyphRun run;
    run.setRawFont(m_font);
    run.setGlyphIndexes(m_glyphs);
    run.setPositions(m_positions);
    const qreal left = cell.left() + margin + (horizontal == Qt::AlignRight ? room - x : 0);
    const int top = cell.top() + (cell.height() - m_lineHeight) / 2;
    painter.drawGlyphRun(QPointF(left, top + m_ascent), run);
    return true;
}
