#pragma once
// The lines under a message box's text (which file, and why) as plain text,
// one line each.
//
// QMessageBox::setInformativeText shows its text in a label of the box that
// guesses at markup whatever the box's own format (a path such as
// "/tmp/<b>x</b>.txt" is plain text) and wraps it at the box's width, inside
// a path too.  Qt has no interface for that label's format or wrapping: this
// finds the label among the box's children by the text it shows and sets
// both.  It depends on Qt showing the informative text in a QLabel child of
// the box; where it does not, the text is shown as Qt shows it, this returns
// false, and tests/test_platform.cpp fails.

#include <QString>

class QMessageBox;

// Sets the box's informative text to detail, shown as plain lines.  False
// when the label that shows it was not found.
bool SetPlainInformativeText(QMessageBox& box, const QString& detail);
