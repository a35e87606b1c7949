/*
 * Builds the find box from Qt widgets and keeps nothing beside them: the getters for text, case,
 * direction and column read the controls each time they are called. The find button emits
 * findRequested with the direction, leaving the receiver to read the rest through the getters and
 * to report through say. Item 0 of the column list stands for all columns, so column and
 * setColumns shift by one between item numbers and the list's column numbers.
 */
#include "app/tools/FindBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/tools/BoxPlace.h"

FindBox::FindBox(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setWindowTitle(QString::fromUtf16(u"検索"));
    setModal(false);

    m_text = new QLineEdit(this);
    m_columns = new QComboBox(this);
    m_case = new QCheckBox(QString::fromUtf16(u"大文字と小文字を区別する(&M)"), this);
    auto* direction = new QGroupBox(QString::fromUtf16(u"方向"), this);
    m_up = new QRadioButton(QString::fromUtf16(u"上へ(&U)"), direction);
    m_down = new QRadioButton(QString::fromUtf16(u"下へ(&D)"), direction);
    // One of the two has to be on from the start; as they share a parent, Qt then unchecks one
    // when the other is checked.
    m_down->setChecked(true);
    auto* directionRow = new QHBoxLayout(direction);
    directionRow->addWidget(m_up);
    directionRow->addWidget(m_down);
    auto* find = new QPushButton(QString::fromUtf16(u"次を検索(&F)"), this);
    find->setDefault(true);
    auto* close = new QPushButton(QString::fromUtf16(u"閉じる"), this);
    m_said = new QLabel(this);
    // Left to itself Qt guesses the format, and a message with angle brackets in it could be laid
    // out as rich text.
    m_said->setTextFormat(Qt::PlainText);
    // Room for 36 digits, so that short messages don't change the box's width as they come and go.
    m_said->setMinimumWidth(m_said->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 36);

    auto* whatLabel = new QLabel(QString::fromUtf16(u"検索する文字列(&N):"), this);
    // The label's mnemonic works through its buddy: Alt+N moves the focus to the text field.
    whatLabel->setBuddy(m_text);
    auto* columnLabel = new QLabel(QString::fromUtf16(u"列(&C):"), this);
    columnLabel->setBuddy(m_columns);

    auto* grid = new QGridLayout(this);
    grid->addWidget(whatLabel, 0, 0);
    grid->addWidget(m_text, 0, 1, 1, 2);
    grid->addWidget(find, 0, 3);
    grid->addWidget(columnLabel, 1, 0);
    grid->addWidget(m_columns, 1, 1, 1, 2);
    grid->addWidget(close, 1, 3);
    grid->addWidget(m_case, 2, 0, 1, 2);
    grid->addWidget(direction, 2, 2, 1, 2);
    grid->addWidget(m_said, 3, 0, 1, 4);
    // Puts in the item for all columns, so that one is chosen before the owner gives any titles.
    setColumns({});

    connect(find, &QPushButton::clicked, this, [this] { emit findRequested(down()); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // F3 and Shift+F3 are the main window's keys, and Qt keeps a window's
    // keys working while a tool window of its own is active: keys of the
    // same sequence here too would make each press ambiguous, and Qt then
    // runs neither.
}

QString FindBox::text() const { return m_text->text(); }

Qt::CaseSensitivity FindBox::caseSensitivity() const {
    return m_case->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

bool FindBox::down() const { return !m_up->isChecked(); }

// Item 0 and the -1 of a list with nothing chosen both give -1; item 3 gives column 2.
int FindBox::column() const { return m_columns->currentIndex() <= 0 ? -1 : m_columns->currentIndex() - 1; }

void FindBox::setColumns(const QStringList& titles) {
    // Read before the clear, which loses it, and kept by title since a column's number can change:
    // a title that was item 4 and is now at index 1 of titles becomes item 2. One that is gone
    // falls back to item 0.
    const QString chosen = m_columns->currentIndex() > 0 ? m_columns->currentText() : QString();
    m_columns->clear();
    m_columns->addItem(QString::fromUtf16(u"すべての列"));
    m_columns->addItems(titles);
    const int again = chosen.isEmpty() ? -1 : titles.indexOf(chosen);
    m_columns->setCurrentIndex(again < 0 ? 0 : again + 1);
}

void FindBox::say(const QString& text) { m_said->setText(text); }

QString FindBox::said() const { return m_said->text(); }

void FindBox::showBeside(QWidget* window, const QWidget* list, const std::optional<QPoint>& kept,
                         const std::vector<const QWidget*>& others) {
    ShowBox(this, window, list, m_text, kept, others);
}
