/*
 * Takes a kind of place and a typed position, and turns the two into a session::Place when asked.
 * The combo box's items, kKinds and session::PlaceKind share one numbering, so a cast leads from
 * one to another. Choosing another kind changes the example line. The go button just emits
 * goRequested; the text is parsed when place is called, which gives none for text that can't be
 * read as that kind.
 */
#include "app/tools/GoToBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <iterator>
#include <variant>

#include "app/tools/BoxPlace.h"

namespace {

// What the box shows for one kind of place: its entry in the combo box and the sample input under
// the text field.
struct KindInfo {
    const char16_t* item;
    const char16_t* example;
};

// Indexed by the value of session::PlaceKind, so an entry added or moved here must follow that
// enum. The check below compares the counts, not the order.
constexpr KindInfo kKinds[] = {
    {u"行番号 (No.)", u"例: 1234"},
    {u"Meas (4/4 で数えた小節,拍)", u"例: 12 または 12,96"},
    {u"小節:拍 (拍子記号による)", u"例: 12 または 12:3 または 12:3:240"},
    {u"Tick", u"例: 96000"},
    {u"時間", u"例: 83.5 または 1:23.456 または 1:02:03.456"},
};
// One item for each kind of place, in session::PlaceKind's order.
static_assert(std::size(kKinds) == std::variant_size_v<session::Place>);

}  // namespace

GoToBox::GoToBox(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setWindowTitle(QString::fromUtf16(u"移動"));
    setModal(false);
    m_kind = new QComboBox(this);
    for (const KindInfo& k : kKinds) m_kind->addItem(QString::fromUtf16(k.item));
    m_text = new QLineEdit(this);
    m_example = new QLabel(this);
    m_said = new QLabel(this);
    m_said->setTextFormat(Qt::PlainText);
    m_said->setMinimumWidth(m_said->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 36);
    auto* kindLabel = new QLabel(QString::fromUtf16(u"移動先(&W):"), this);
    kindLabel->setBuddy(m_kind);
    auto* textLabel = new QLabel(QString::fromUtf16(u"位置(&P):"), this);
    textLabel->setBuddy(m_text);
    auto* go = new QPushButton(QString::fromUtf16(u"移動(&G)"), this);
    go->setDefault(true);
    auto* close = new QPushButton(QString::fromUtf16(u"閉じる"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(kindLabel, 0, 0);
    grid->addWidget(m_kind, 0, 1);
    grid->addWidget(go, 0, 2);
    grid->addWidget(textLabel, 1, 0);
    grid->addWidget(m_text, 1, 1);
    grid->addWidget(close, 1, 2);
    grid->addWidget(m_example, 2, 1, 1, 2);
    grid->addWidget(m_said, 3, 0, 1, 3);
    // The first item became current before the connection below is made, so its example has to be
    // put in by a direct call.
    showExample();

    connect(m_kind, &QComboBox::currentIndexChanged, this, &GoToBox::showExample);
    connect(go, &QPushButton::clicked, this, &GoToBox::goRequested);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

session::PlaceKind GoToBox::kind() const {
    // With nothing chosen the combo box gives -1, which is taken as the first kind; showExample
    // relies on this for its index into kKinds.
    return static_cast<session::PlaceKind>(std::max(0, m_kind->currentIndex()));
}

void GoToBox::setKind(session::PlaceKind kind) { m_kind->setCurrentIndex(static_cast<int>(kind)); }

QString GoToBox::text() const { return m_text->text(); }

std::optional<session::Place> ReadGoToText(session::PlaceKind kind, const QString& text) {
    // Compatibility normalization (KC) turns full-width characters into their ASCII forms, so that
    // １２：３ reaches the parser as 12:3. The byte array is a named variable because the string_view
    // only points into it and needs it alive during the call.
    const QByteArray latin1 = text.normalized(QString::NormalizationForm_KC).toLatin1();
    return session::ReadPlace(kind, std::string_view(latin1.constData(), static_cast<size_t>(latin1.size())));
}

std::optional<session::Place> GoToBox::place() const { return ReadGoToText(kind(), m_text->text()); }

void GoToBox::say(const QString& text) { m_said->setText(text); }

QString GoToBox::said() const { return m_said->text(); }

void GoToBox::showExample() { m_example->setText(QString::fromUtf16(kKinds[static_cast<int>(kind())].example)); }

void GoToBox::showBeside(QWidget* window, const QWidget* list, const std::optional<QPoint>& kept,
                         const std::vector<const QWidget*>& others) {
    ShowBox(this, window, list, m_text, kept, others);
}
