#pragma once
// The user's choices that last from one start of the program to the next:
// the window's size, place and maximized state, the extra columns shown, in
// their order, the widths the user gave the columns, the reading of the
// file's texts (文字コード), the octave key 60 is named in (音名), the piano roll shown
// and its height, where
// the find, go-to and filter boxes were left, and the folder last used.  Kept by QSettings as an INI file in the desktop's
// usual place, $XDG_CONFIG_HOME/tarvok/Tarvok.conf (~/.config/tarvok/
// Tarvok.conf: the organization's folder, the application's name), read
// once when the window opens and written once when it closes; deleting the
// file forgets them.
//
// Nothing about the file ever stops the program or asks the user anything:
// a file that is missing, can't be read or is no INI file gives no choices
// (the window starts as its template says), a value that is not one of
// those written here is left out and the rest are taken, a file written by
// a newer version of the program (a larger "version") is neither read nor
// written, and a file that can't be written keeps what it had.

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/tools/ExtraColumns.h"
#include "encoding/TextReading.h"

struct Choices {
    // QWidget::saveGeometry's bytes; empty for none.
    QByteArray windowGeometry;
    // The extra columns shown, in the list's order; none before any choice.
    std::optional<std::vector<ExtraColumns::Kind>> columnsShown;
    // Widths in pixels the user gave columns (dragging a divider, or a
    // double click on one), by the column's key (ColumnKey).
    std::map<std::string, int> columnWidths;
    // Cp932, Utf8, Latin1 or Auto.
    std::optional<encoding::Reading> textReading;
    // smf::kMiddleCOctave4 or smf::kMiddleCOctave3.
    std::optional<int> middleCOctave;
    // The piano roll shown, and its height in pixels.
    std::optional<bool> rollShown;
    std::optional<int> rollHeight;
    // Where each box's frame had its top left corner.
    std::optional<QPoint> findBoxPlace, goToBoxPlace, filterBoxPlace;
    // The folder the open and save dialogs start in, in the file system's
    // encoding.
    std::string folder;
};

// The version of the file written here.
inline constexpr int kChoicesVersion = 1;

// The file the choices are kept in: QSettings' for the application's
// organization and name, or, while the tests' seams are on, the one they
// name (none: no choices are read or written).
QString ChoicesFile();
// The choices in file (ChoicesFile()); none that it can't give.
Choices ReadChoices(const QString& file);
// Writes choices into file, keeping what else it holds; false when it
// could not (no file, one of a newer version, one that can't be written).
bool WriteChoices(const QString& file, const Choices& choices);

// The key of a column of the list by its title: "meas", "dtime", "name",
// "value" for the rows' own, the kinds' keys (ColumnKey(Kind)) for the
// extra ones; empty for another title.
std::string ColumnKey(const QString& title);
std::string ColumnKey(ExtraColumns::Kind kind);
