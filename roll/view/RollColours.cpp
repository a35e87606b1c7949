#include "roll/view/RollColours.h"

#include <cmath>

namespace roll {

namespace {

// Hues for the sixteen channels, neighbours far apart on the colour wheel,
// so that channels one after another (as songs use them) differ most.
constexpr std::array<int, 16> kHues = {215, 25, 120, 330, 275, 55, 180, 0, 240, 90, 300, 160, 40, 200, 350, 140};

QRgb Mix(QColor a, QColor b, double t) {
    return qRgb(static_cast<int>(a.red() + (b.red() - a.red()) * t + 0.5),
                static_cast<int>(a.green() + (b.green() - a.green()) * t + 0.5),
                static_cast<int>(a.blue() + (b.blue() - a.blue()) * t + 0.5));
}

// The relative luminance of a colour (sRGB, as WCAG's contrast counts it).
double Luminance(const QColor& c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The colour of a hue whose luminance is target: the hue's lightness found
// by halving, so that a yellow and a blue of one shade stand out from the
// background alike (a yellow is as light as a blue only far darker).
QColor OfLuminance(int hue, double saturation, double target) {
    double low = 0, high = 1;
    for (int i = 0; i < 24; ++i) {
        const double mid = (low + high) / 2;
        if (Luminance(QColor::fromHslF(hue / 360.0, saturation, mid)) < target)
            low = mid;
        else
            high = mid;
    }
    return QColor::fromHslF(hue / 360.0, saturation, (low + high) / 2);
}

}  // namespace

// The luminance of a note of the lowest and of the highest shade: on a light
// background from a mid tone down to a deep one, on a dark one from a dim
// tone up to a bright one; either way at least 1.5 times the contrast of
// the rows behind the notes.
constexpr double kLightShades[2] = {0.40, 0.09};
constexpr double kDarkShades[2] = {0.16, 0.62};

QColor RollColours::Hue(int colour) const { return QColor::fromRgb(note[static_cast<std::size_t>(colour & 15)][7]); }

RollColours RollColours::Of(const QPalette& palette) {
    RollColours c;
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    c.dark = base.lightness() < 128;
    c.text = text;
    const QColor black = Mix(base, text, c.dark ? 0.10 : 0.07);
    const QColor rows[2] = {base, black};
    for (int r = 0; r < 2; ++r) {
        c.empty[static_cast<std::size_t>(r)] = {rows[r].rgb(), Mix(rows[r], text, 0.10), Mix(rows[r], text, 0.22)};
    }
    const double* shades = c.dark ? kDarkShades : kLightShades;
    for (int colour = 0; colour < 16; ++colour) {
        for (int shade = 0; shade < 8; ++shade) {
            const double target = shades[0] + (shades[1] - shades[0]) * shade / 7.0;
            const QColor shaded = OfLuminance(kHues[static_cast<std::size_t>(colour)], 0.75, target);
            c.note[static_cast<std::size_t>(colour)][static_cast<std::size_t>(shade)] = shaded.rgb();
            c.noteStart[static_cast<std::size_t>(colour)][static_cast<std::size_t>(shade)] = Mix(shaded, text, 0.55);
            c.openStripe[static_cast<std::size_t>(colour)][static_cast<std::size_t>(shade)] = Mix(shaded, base, 0.6);
        }
    }
    c.octaveLine = QColor::fromRgb(Mix(base, text, 0.35));
    QColor highlight = palette.color(QPalette::Highlight);
    c.band = highlight;
    c.band.setAlpha(60);
    c.bandEdge = highlight;
    c.current = c.dark ? highlight.lighter(140) : highlight.darker(120);
    c.cursor = text;
    c.ruler = palette.color(QPalette::Window);
    c.gutter = palette.color(QPalette::Window);
    return c;
}

}  // namespace roll
