#include "fuzz/FindReference.h"

namespace fuzz {

namespace {

// The forms find folds: the ideographic blank, the full-width ASCII, the
// half-width punctuation and katakana, the full-width signs.
bool Folded(char16_t c) {
    return c == 0x3000 || (c >= 0xFF01 && c <= 0xFF5E) || (c >= 0xFF61 && c <= 0xFF9F) || (c >= 0xFFE0 && c <= 0xFFE6);
}

QChar Decomposed(QChar c) {
    if (!Folded(c.unicode())) return c;
    const QString d = c.decomposition();
    if ((c.decompositionTag() != QChar::Wide && c.decompositionTag() != QChar::Narrow) || d.size() != 1) return c;
    // The half-width marks decompose to the combining ones; alone, find
    // takes them for the full-width marks, which are spacing.
    if (d[0] == QChar(0x3099)) return QChar(0x309B);
    if (d[0] == QChar(0x309A)) return QChar(0x309C);
    return d[0];
}

}  // namespace

QString ReferenceFold(const QString& text, bool cp932) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (i + 1 < text.size() && (text[i + 1] == QChar(0xFF9E) || text[i + 1] == QChar(0xFF9F)) &&
            c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9D) {
            const QString both = (c.decomposition() + text[i + 1].decomposition()).normalized(QString::NormalizationForm_C);
            if (both.size() == 1) {
                out += both;
                ++i;
                continue;
            }
        }
        if (cp932) {
            switch (c.unicode()) {
            case 0x301C: c = QChar(0xFF5E); break;  // 〜 ～ (8160)
            case 0x2212: c = QChar(0xFF0D); break;  // − － (817C)
            case 0x2016: c = QChar(0x2225); break;  // ‖ ∥ (8161)
            case 0x2014: c = QChar(0x2015); break;  // — ― (815C)
            default: break;
            }
        }
        c = Decomposed(c);
        if (cp932 && c == QChar(0x00A5)) c = QLatin1Char('\\');
        if (cp932 && c == QChar(0x203E)) c = QLatin1Char('~');
        out += c;
    }
    return out;
}

bool ReferenceShows(const QString& shown, bool cp932, const QString& needle, Qt::CaseSensitivity cs) {
    return ReferenceFold(shown, cp932).contains(ReferenceFold(needle, cp932), cs);
}

}  // namespace fuzz
