#include "platform/win/Icons.h"

#include <cstdlib>

#include "classic/Resources.h"

QPixmap IconToPixmap(HICON icon, int size) {
    if (!icon || icon->images.empty()) return {};
    QPixmap best;
    for (const IconImage& image : icon->images) {
        QPixmap p(image.xpm);
        if (best.isNull() || std::abs(p.width() - size) < std::abs(best.width() - size)) best = p;
    }
    return best;
}

QIcon IconToQIcon(HICON icon) {
    QIcon result;
    if (!icon) return result;
    for (const int size : kWindowIconSizes) result.addPixmap(QPixmap::fromImage(RenderIcon(icon, size)));
    return result;
}

QImage RenderPicture(const QImage& picture, int size) {
    if (picture.isNull() || size <= 0) return {};
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    if (source.width() == size && source.height() == size) return source;
    if (size % source.width() == 0 && size % source.height() == 0)
        return source.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Each pixel a square of size / width, as the scalable icon draws it:
    // enlarged by a whole factor to at least twice the size, then reduced
    // with smoothing (which averages, so neighbouring pixels leave no seam).
    const int factor = (2 * size + source.width() - 1) / source.width();
    const QImage large = source.scaled(source.width() * factor, source.height() * factor, Qt::IgnoreAspectRatio,
                                       Qt::FastTransformation);
    return large.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

QImage RenderIcon(HICON icon, int size) {
    if (!icon || icon->images.empty()) return {};
    // The picture of that size, else the largest (the first).
    for (const IconImage& image : icon->images) {
        QImage picture(image.xpm);
        if (picture.width() == size) return picture.convertToFormat(QImage::Format_ARGB32);
    }
    return RenderPicture(QImage(icon->images.front().xpm), size);
}
