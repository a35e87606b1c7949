/*
 * Turns what the user typed into numbers for a place in the list, and builds the small window that
 * asks for it. The kind chosen in the combo box picks both the example shown and the grammar the
 * text is read by. Pressing the go button normalizes the text, parses it and emits the result, or
 * none, through goRequested; finding the row is left to the receiver, which can answer with say().
 * The parsing functions touch no widget, so they work without the box.
 */
#include "platform/eventlist/GoToBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <charconv>
#include <vector>

#include "platform/eventlist/BoxPlace.h"

namespace {

// A count of digits, at most 18 of them (larger places are past any row).
std::optional<long long> ReadCount(std::string_view text) {
    // Digits only: from_chars would take a minus sign too ("-0").
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // Eighteen digits make at most 999,999,999,999,999,999, which a long long holds, so the
    // conversion can't overflow.
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// Gives at least one part, even for an empty text, so callers may read parts[0] unchecked. Empty
// parts are kept: "12:" gives "12" and "", and ReadCount then refuses the second.
std::vector<std::string_view> Split(std::string_view text, char by) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t next = text.find(by, at);
        parts.push_back(text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) return parts;
        at = next + 1;
    }
}

struct KindInfo {
    const char16_t* item;
    const char16_t* example;
};

// In the order of GoToPlace::Kind: the combo box's index is cast to a Kind and also indexes this
// table, so a new kind must go to the same position in both.
constexpr KindInfo kKinds[] = {
    {u"行番号 (No.)", u"例: 1234"},
    {u"Meas (4/4 で数えた小節,拍)", u"例: 12 または 12,96"},
    {u"小節:拍 (拍子記号による)", u"例: 12 または 12:3 または 12:3:240"},
    {u"Tick", u"例: 96000"},
    {u"時間", u"例: 83.5 または 1:23.456 または 1:02:03.456"},
};

}  // namespace

// Only blanks at the two ends are dropped; one inside, as in "12: 3", reaches ReadCount and makes
// the text no place.
std::optional<GoToPlace> ReadGoToPlace(GoToPlace::Kind kind, std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    GoToPlace place;
    place.kind = kind;
    switch (kind) {
    case GoToPlace::Row:
    case GoToPlace::Tick: {
        const auto value = ReadCount(text);
        // Rows count from 1, so 0 is refused, while tick 0 is a place.
        if (!value || (kind == GoToPlace::Row && *value == 0)) return std::nullopt;
        place.first = *value;
        return place;
    }
    case GoToPlace::Measure: {
        const std::vector<std::string_view> parts = Split(text, ',');
        if (parts.size() > 2) return std::nullopt;
        const auto measure = ReadCount(parts[0]);
        const auto beat = parts.size() > 1 ? ReadCount(parts[1]) : std::optional<long long>(0);
        if (!measure || *measure == 0 || !beat) return std::nullopt;
        place.first = *measure;
        place.second = *beat;
        return place;
    }
    case GoToPlace::Bar: {
        const std::vector<std::string_view> parts = Split(text, ':');
        if (parts.size() > 3) return std::nullopt;
        // Fields left out keep these defaults: "12" reads as bar 12, beat 1, tick 0.
        long long values[3] = {0, 1, 0};
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const auto value = ReadCount(parts[i]);
            if (!value) return std::nullopt;
            values[i] = *value;
        }
        if (values[0] == 0 || values[1] == 0) return std::nullopt;
        place.first = values[0];
        place.second = values[1];
        place.third = values[2];
        return place;
    }
    case GoToPlace::Time: {
        const std::size_t dot = text.find('.');
        // Without a dot this is the whole text. A second dot falls into the fraction, where the
        // digit check refuses it.
        const std::string_view whole = text.substr(0, dot);
        const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
        const std::vector<std::string_view> parts = Split(whole, ':');
        if (parts.size() > 3) return std::nullopt;
        long long seconds = 0;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const auto value = ReadCount(parts[i]);
            // Minutes and seconds after the first field are below 60.
            if (!value || (i > 0 && *value >= 60) || *value > 1'000'000'000) return std::nullopt;
            // Each further field moves the earlier ones up by sixty: "1:02:03" goes 1, 62, 3723.
            // With the first field at most 1,000,000,000 and three fields at most, the
            // microseconds stay below 3.7e18 and fit.
            seconds = seconds * 60 + *value;
        }
        long long micros = 0;
        if (dot != std::string_view::npos) {
            if (fraction.empty()) return std::nullopt;
            // The first digit is worth 100000 microseconds: "456" adds 400000, 50000 and 6000.
            // After six digits the scale is 0, but later characters must still be digits.
            long long scale = 100000;
            for (const char c : fraction) {
                if (c < '0' || c > '9') return std::nullopt;
                micros += (c - '0') * scale;  // digits past the microsecond add nothing
                scale /= 10;
            }
        }
        place.first = seconds * 1'000'000 + micros;
        return place;
    }
    }
    // Reached only with a kind that is none of the enumerators, as each case returns.
    return std::nullopt;
}

std::optional<GoToPlace> ReadGoToText(GoToPlace::Kind kind, const QString& text) {
    // Compatibility normalization (NFKC) also turns the full-width comma, full stop and space into
    // ASCII ones. The array must outlive the call, which reads it through a view.
    const QByteArray latin1 = text.normalized(QString::NormalizationForm_KC).toLatin1();
    return ReadGoToPlace(kind, std::string_view(latin1.constData(), static_cast<size_t>(latin1.size())));
}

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
    // The combo box chose its first item before the signal was connected below, so the first
    // example is set by hand.
    showExample();

    connect(m_kind, &QComboBox::currentIndexChanged, this, &GoToBox::showExample);
    connect(go, &QPushButton::clicked, this, [this] { emit goRequested(ReadGoToText(kind(), m_text->text())); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

// An index of -1, for no choice, counts as the first kind, which keeps the lookup in kKinds within
// bounds.
GoToPlace::Kind GoToBox::kind() const { return static_cast<GoToPlace::Kind>(std::max(0, m_kind->currentIndex())); }

void GoToBox::setKind(GoToPlace::Kind kind) { m_kind->setCurrentIndex(static_cast<int>(kind)); }

QString GoToBox::text() const { return m_text->text(); }

void GoToBox::say(const QString& text) { m_said->setText(text); }

QString GoToBox::said() const { return m_said->text(); }

void GoToBox::showExample() { m_example->setText(QString::fromUtf16(kKinds[static_cast<int>(kind())].example)); }

void GoToBox::showBeside(QWidget* window) { ShowBoxBeside(this, window, m_text); }
