#pragma once
// The go-to box: a small window beside the main window that takes a place
// in the list (a row number, a measure as the Meas column counts it, a bar
// under the time signatures, an absolute tick or a time) and asks its owner
// to go to the first row at or after it (goRequested); it says how that
// went.  Enter and its button go, Esc closes it.

#include <QDialog>
#include <QString>
#include <optional>
#include <string_view>

class QComboBox;
class QLabel;
class QLineEdit;

// A place to go to, as the user writes it.
struct GoToPlace {
    enum Kind { Row, Measure, Bar, Tick, Time };
    Kind kind = Row;
    // Row: the row number (from 1).  Measure: the measure and the Meas
    // column's second number (0, 48, 96, 144: the quarter times 48).  Bar:
    // bar, beat and tick within it.  Tick: the tick.  Time: microseconds.
    long long first = 0;
    long long second = 0;
    long long third = 0;
};

// Reads a place of a kind: "1234" (row, tick), "12" or "12,96" (measure),
// "12", "12:3" or "12:3:240" (bar), "83.5", "1:23.456" or "1:02:03.456"
// (time: seconds, minutes and seconds, or hours, minutes and seconds, with
// a fraction of a second).  Blanks around it are ignored; none for a text
// that isn't one.
std::optional<GoToPlace> ReadGoToPlace(GoToPlace::Kind kind, std::string_view text);
// The same for the box's text as the user typed it: full-width digits and
// colons, as a Japanese input method gives them, read as ASCII ones.
std::optional<GoToPlace> ReadGoToText(GoToPlace::Kind kind, const QString& text);

class GoToBox : public QDialog {
    Q_OBJECT
public:
    explicit GoToBox(QWidget* parent);

    GoToPlace::Kind kind() const;
    void setKind(GoToPlace::Kind kind);
    QString text() const;
    void say(const QString& text);
    QString said() const;
    // Shows the box beside window, with the text selected.
    void showBeside(QWidget* window);

    QLineEdit* textBox() const { return m_text; }

signals:
    // The place read from the box, or none when the text is no place.
    void goRequested(std::optional<GoToPlace> place);

private:
    void showExample();

    QComboBox* m_kind;
    QLineEdit* m_text;
    QLabel* m_example;
    QLabel* m_said;
};
