#pragma once
// The colours of a piano roll, made from the widget's palette so that the
// picture reads in Qt's light and dark palettes alike: rows of white and
// black keys told apart, bar and beat lines under the notes, sixteen hues
// for the channels (or tracks), each in eight shades for the velocity, of
// luminances from a mid tone to a deep one on a light background and from
// a dim one to a bright one on a dark background.

#include <QColor>
#include <QPalette>
#include <array>

namespace roll {

struct RollColours {
    static RollColours Of(const QPalette& palette);

    bool dark = false;  // a dark background
    // Empty cells: [a white key's row, a black key's][no line, a beat line, a bar line].
    std::array<std::array<QRgb, 3>, 2> empty{};
    // Notes: [colour][shade]; their note-on's column; the stripes of a note
    // never closed.
    std::array<std::array<QRgb, 8>, 16> note{};
    std::array<std::array<QRgb, 8>, 16> noteStart{};
    std::array<std::array<QRgb, 8>, 16> openStripe{};
    QColor text;        // names, numbers, marks
    QColor octaveLine;  // between an octave's B and the C above
    QColor band;        // the rows in view
    QColor bandEdge;
    QColor current;  // the current row
    QColor cursor;   // the keyboard's place
    QColor ruler;    // the strip of bar numbers and marks
    QColor gutter;   // the strip of key names

    // A channel's colour at the highest velocity (colour 0..15).
    QColor Hue(int colour) const;
};

}  // namespace roll
