/*
 * Folds text one UTF-16 unit at a time, keeping no state between calls. FoldText first offers each
 * unit and its neighbour to Composed, and gives the unit to FoldChar when they make no pair.
 * FoldChar puts the code page 932 steps before and after the plain width fold. A pair becomes one
 * character, so a place in the folded text need not be the same place in the original.
 */
#include "app/tools/TypedText.h"

#include <iterator>

namespace {

// U+FF61..U+FF9F, the half-width punctuation and katakana of JIS X 0201,
// as their full-width forms.
constexpr char16_t kFullWidth[] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB,                                          // ｡｢｣､･
    0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3,  // ｦｧｨｩｪｫｬｭｮｯ
    0x30FC,                                                                          // ｰ
    0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA,                                          // ｱｲｳｴｵ
    0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,                                          // ｶｷｸｹｺ
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD,                                          // ｻｼｽｾｿ
    0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8,                                          // ﾀﾁﾂﾃﾄ
    0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE,                                          // ﾅﾆﾇﾈﾉ
    0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB,                                          // ﾊﾋﾌﾍﾎ
    0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2,                                          // ﾏﾐﾑﾒﾓ
    0x30E4, 0x30E6, 0x30E8,                                                          // ﾔﾕﾖ
    0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED,                                          // ﾗﾘﾙﾚﾛ
    0x30EF, 0x30F3,                                                                  // ﾜﾝ
    0x309B, 0x309C,                                                                  // ﾞﾟ
};
// The table is indexed by c - 0xFF61, so a missing or extra entry would shift those after it.
static_assert(std::size(kFullWidth) == 0xFF9F - 0xFF61 + 1);

// U+FFE0..U+FFE6 as their narrow forms.
constexpr char16_t kNarrowSigns[] = {0x00A2, 0x00A3, 0x00AC, 0x00AF, 0x00A6, 0x00A5, 0x20A9};

// The width fold alone.
char16_t WidthFold(char16_t c) {
    // Full-width Ａ, U+FF21, less 0xFEE0 is U+0041, A.
    if (c >= 0xFF01 && c <= 0xFF5E) return static_cast<char16_t>(c - 0xFEE0);
    if (c == 0x3000) return u' ';
    if (c >= 0xFF61 && c <= 0xFF9F) return kFullWidth[c - 0xFF61];
    if (c >= 0xFFE0 && c <= 0xFFE6) return kNarrowSigns[c - 0xFFE0];
    return c;
}

}  // namespace

char16_t FoldChar(char16_t c, Fold fold) {
    // Before the width fold, since two of the results are full-width forms it must still narrow:
    // U+2212 becomes U+FF0D, then the ASCII hyphen U+002D.
    if (fold == Fold::Cp932) {
        // JIS X 0208's table's characters for the codes code page 932 maps
        // otherwise (8160, 817C, 8161, 815C).
        switch (c) {
        case 0x301C: c = 0xFF5E; break;
        case 0x2212: c = 0xFF0D; break;
        case 0x2016: c = 0x2225; break;
        case 0x2014: c = 0x2015; break;
        default: break;
        }
    }
    c = WidthFold(c);
    // After the width fold, so that the full-width ￥ (U+FFE5), by now U+00A5, ends as a backslash
    // too.
    if (fold == Fold::Cp932) {
        if (c == 0x00A5) return u'\\';
        if (c == 0x203E) return u'~';
    }
    return c;
}

char16_t Composed(char16_t kana, char16_t mark) {
    // Stops at U+FF9D: the two marks have table entries but can't begin a pair.
    if (kana < 0xFF61 || kana > 0xFF9D) return 0;
    const char16_t full = kFullWidth[kana - 0xFF61];
    const bool voicedRows = (kana >= 0xFF76 && kana <= 0xFF84) || (kana >= 0xFF8A && kana <= 0xFF8E);  // ｶ..ﾄ, ﾊ..ﾎ
    if (mark == 0xFF9E) {
        // The voiced form follows the plain one in Unicode, and in the ﾊ row the semi-voiced comes
        // next: ハ U+30CF, バ U+30D0, パ U+30D1.
        if (voicedRows) return static_cast<char16_t>(full + 1);
        // These three need their own codes, as full + 1 is another letter: after ウ U+30A6 comes
        // the small ェ.
        if (kana == 0xFF73) return 0x30F4;  // ｳﾞ ヴ
        if (kana == 0xFF9C) return 0x30F7;  // ﾜﾞ ヷ
        if (kana == 0xFF66) return 0x30FA;  // ｦﾞ ヺ
    } else if (mark == 0xFF9F && kana >= 0xFF8A && kana <= 0xFF8E) {
        return static_cast<char16_t>(full + 2);  // ﾊﾟ..ﾎﾟ パ..ポ
    }
    return 0;
}

QString FoldText(const QString& text, Fold fold) {
    QString folded;
    folded.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (i + 1 < n) {
            // Zero means no pair. Otherwise the mark is used up here and skipped, so ﾃﾞｰﾀ, four
            // units, folds to the three of データ.
            if (const char16_t both = Composed(c, text.at(i + 1).unicode())) {
                folded += QChar(both);
                ++i;
                continue;
            }
        }
        folded += QChar(FoldChar(c, fold));
    }
    return folded;
}
