/*
 * Turns the XPM images of an icon into Qt pixmaps, one or all.
 */
#include "platform/Icons.h"

#include "platform/Resources.h"

QPixmap IconToPixmap(HICON icon, int size) {
    if (!icon || icon->images.empty()) return {};
    QPixmap best;
    for (const IconImage& image : icon->images) {
        QPixmap p(image.xpm);
        // Only widths are compared, and a tie keeps the earlier image: for size 24, a 16 stays
        // ahead of a later 32.
        if (best.isNull() || std::abs(p.width() - size) < std::abs(best.width() - size)) best = p;
    }
    return best;
}

QIcon IconToQIcon(HICON icon) {
    QIcon result;
    if (!icon) return result;
    for (const IconImage& image : icon->images) result.addPixmap(QPixmap(image.xpm));
    return result;
}
