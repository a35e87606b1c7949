#pragma once
// A tooltip's text as Qt's tooltip shows it: plain text in lines of at most
// a number of characters, each line broken between words, where the Unicode
// line breaking rules allow a break (QTextBoundaryFinder), and only where
// the text itself has none a line's length in: a run of hex digits, a
// Japanese text (which the rules let break between any two ideographs but
// never inside a label such as "名前:").  Qt's tooltip would wrap a long
// line by itself, at any break it finds, the label's own included; the
// lines made here are shown as they are, never wrapped again.

#include <QString>

enum class TipLabels {
    None,     // a line is text only
    Leading,  // a line may start with a label ending at its first ": "
};

// text's lines (between '\n') wrapped at lineLength characters, as the rich
// text Qt's tooltip shows literally (markup in text is shown as it is).
QString TipText(const QString& text, int lineLength, TipLabels labels = TipLabels::None);
