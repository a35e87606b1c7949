#pragma once
// Icon resources turned into Qt images, made when first needed.

#include <QIcon>
#include <QPixmap>

#include "platform/Types.h"

QIcon IconToQIcon(HICON icon);
// The picture of the icon closest to size × size pixels.
QPixmap IconToPixmap(HICON icon, int size);
