#pragma once
// The go-to box: a small window beside the main window that takes a place
// in the list (a row number, a measure as the Meas column counts it, a bar
// under the time signatures, an absolute tick or a time) and asks its owner
// to go to the first row at or after it (goRequested, then place()); it
// says how that
// went.  Enter and its button go, Esc closes it.

#include <QDialog>
#include <QPoint>
#include <QString>
#include <optional>
#include <vector>

#include "session/GoToPlace.h"

class QComboBox;
class QLabel;
class QLineEdit;

// A place of a kind as the user typed it: full-width digits and colons, as
// a Japanese input method gives them, read as ASCII ones
// (session::ReadPlace).
std::optional<session::Place> ReadGoToText(session::PlaceKind kind, const QString& text);

class GoToBox : public QDialog {
    Q_OBJECT
public:
    explicit GoToBox(QWidget* parent);

    session::PlaceKind kind() const;
    void setKind(session::PlaceKind kind);
    QString text() const;
    // The place the box holds, or none when its text is no place of its kind.
    std::optional<session::Place> place() const;
    void say(const QString& text);
    QString said() const;
    // Shows the box with its text selected: beside window (list its event
    // list) the first time, or at kept, clear of the others (BoxPlace.h);
    // where it was after.
    void showBeside(QWidget* window, const QWidget* list, const std::optional<QPoint>& kept,
                    const std::vector<const QWidget*>& others);

    QLineEdit* textBox() const { return m_text; }

signals:
    // Go to the box's place.
    void goRequested();

private:
    void showExample();

    QComboBox* m_kind;
    QLineEdit* m_text;
    QLabel* m_example;
    QLabel* m_said;
};
