#pragma once
// The find box: a small window that stays open beside the main window while
// the user works in the list.  It holds the text to find, whether case
// counts, the direction and which columns (all, or one), and says how the
// last search went; the search itself is its owner's (findRequested).
// Enter and its button find in the chosen direction, Esc closes it (and
// stops a search that runs); F3 and Shift+F3 are the main window's, and
// work while the box is active too.

#include <QDialog>
#include <QPoint>
#include <QString>
#include <optional>
#include <vector>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class FindBox : public QDialog {
    Q_OBJECT
public:
    explicit FindBox(QWidget* parent);

    QString text() const;
    Qt::CaseSensitivity caseSensitivity() const;
    bool down() const;
    // The column to search, as the list counts them, or -1 for all.
    int column() const;
    // The columns there are to choose from, by title, in the list's order;
    // the one chosen stays chosen while it is there.
    void setColumns(const QStringList& titles);
    // What the box says under its controls.
    void say(const QString& text);
    QString said() const;

    // Shows the box with its text selected: beside window (list its event
    // list) the first time, or at kept, clear of the others (BoxPlace.h);
    // where it was after.
    void showBeside(QWidget* window, const QWidget* list, const std::optional<QPoint>& kept,
                    const std::vector<const QWidget*>& others);

    // The box's own controls, for tests.
    QLineEdit* textBox() const { return m_text; }
    QComboBox* columnBox() const { return m_columns; }
    QCheckBox* caseBox() const { return m_case; }
    QRadioButton* upButton() const { return m_up; }

signals:
    // Find the next row that shows the text, down or up from the current.
    void findRequested(bool down);

private:
    QLineEdit* m_text;
    QComboBox* m_columns;
    QCheckBox* m_case;
    QRadioButton* m_up;
    QRadioButton* m_down;
    QLabel* m_said;
};
