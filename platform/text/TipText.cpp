#include "platform/text/TipText.h"

#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

// The place of each character's first unit, so that a line is never cut
// inside a surrogate pair or before a combining mark.
bool StartsCharacter(const QString& line, qsizetype at) {
    if (at <= 0 || at >= line.size()) return true;
    const QChar c = line.at(at);
    if (c.isLowSurrogate()) return false;
    return !c.isMark();
}

// The line's pieces, each at most lineLength units: broken at the last
// break the rules allow within the length (none before the label's end),
// else cut at the length.
QStringList Wrapped(const QString& line, int lineLength, qsizetype labelEnd) {
    QStringList pieces;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line);
    qsizetype from = 0;
    while (line.size() - from > lineLength) {
        const qsizetype limit = from + lineLength;
        qsizetype at = -1;
        breaks.setPosition(limit + 1);
        // A break that would leave the label alone on its line is none: the
        // word after it is longer than a line, and is cut anyway.
        if (const qsizetype b = breaks.toPreviousBoundary(); b > from && b > labelEnd) at = b;
        if (at <= from) {
            at = limit;
            while (at > from + 1 && !StartsCharacter(line, at)) --at;
        }
        QString piece = line.mid(from, at - from);
        while (piece.endsWith(QLatin1Char(' ')) && piece.size() > 1) piece.chop(1);
        pieces << piece;
        from = at;
    }
    pieces << line.mid(from);
    return pieces;
}

}  // namespace

QString TipText(const QString& text, int lineLength, TipLabels labels) {
    lineLength = std::max(lineLength, 1);
    QStringList shown;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        qsizetype labelEnd = 0;
        if (labels == TipLabels::Leading) {
            const qsizetype colon = line.indexOf(QStringLiteral(": "));
            if (colon >= 0) labelEnd = colon + 2;
        }
        for (const QString& piece : Wrapped(line, lineLength, labelEnd)) shown << piece.toHtmlEscaped();
    }
    return QStringLiteral("<p style=\"white-space:pre\">") + shown.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
}
