#pragma once
// Icon resources turned into Qt images, made when first needed.

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "classic/Types.h"

// The icon in every size a desktop asks of a window: its own pictures (16
// and 32) and the larger ones drawn from them (48, 64, 128, 256).
QIcon IconToQIcon(HICON icon);
// The picture of the icon closest to size × size pixels.
QPixmap IconToPixmap(HICON icon, int size);

// The sizes IconToQIcon holds.
inline constexpr int kWindowIconSizes[] = {16, 32, 48, 64, 128, 256};

// The icon drawn at size × size pixels: its own picture of that size if it
// has one, else its largest picture enlarged, each of its pixels a square
// (whole pixels at whole multiples, edges smoothed between them).  A null
// image for no icon.  Needs no application object.
QImage RenderIcon(HICON icon, int size);
// The same from one picture.
QImage RenderPicture(const QImage& picture, int size);
