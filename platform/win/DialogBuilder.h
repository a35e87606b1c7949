#pragma once
// Making a dialog's widgets from its template.

#include <QFont>
#include <QRect>

#include "classic/Resources.h"

class DialogHost;

// Set on list boxes whose entries are drawn right-aligned (WS_EX_RIGHT).
inline constexpr char kRightAlignedProperty[] = "rightAligned";

// Dialog units are measured in the dialog font: a horizontal unit is a
// quarter of the font's average character width, a vertical unit an eighth
// of its height.
struct DialogBaseUnits {
    int cx;
    int cy;
};

DialogBaseUnits BaseUnitsOf(const QFont& font);
QRect DialogUnitsToPixels(int x, int y, int w, int h, DialogBaseUnits units);
QFont DialogFont(const DialogTemplate& t);

// Creates every control of the template on the host, sizes the host (to
// the template's size, which is also its least size with WS_THICKFRAME and
// its only one without), sets the caption, the font and the tab order.
void BuildDialog(DialogHost& host, const DialogTemplate& t);
