#include "app/tools/FilterBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/tools/BoxPlace.h"
#include "app/tools/ListFilter.h"

FilterBox::FilterBox(QWidget* parent, ListFilter& filter) : QDialog(parent, Qt::Tool), m_filter(&filter) {
    setWindowTitle(QString::fromUtf16(u"絞り込み"));
    setModal(false);

    auto* kinds = new QGroupBox(QString::fromUtf16(u"イベントの種類"), this);
    auto* kindRows = new QGridLayout(kinds);
    for (int c = 0; c < smf::kEventClasses; ++c) {
        auto* box = new QCheckBox(ListFilter::classText(static_cast<smf::EventClass>(c)), kinds);
        kindRows->addWidget(box, c % 6, c / 6);
        m_classes[static_cast<std::size_t>(c)] = box;
    }
    auto* allKinds = new QPushButton(QString::fromUtf16(u"すべて"), kinds);
    auto* noKinds = new QPushButton(QString::fromUtf16(u"なし"), kinds);
    auto* kindButtons = new QHBoxLayout;
    kindButtons->addStretch();
    kindButtons->addWidget(allKinds);
    kindButtons->addWidget(noKinds);
    kindRows->addLayout(kindButtons, 6, 0, 1, 2);

    auto* channels = new QGroupBox(QString::fromUtf16(u"チャンネル (チャンネルメッセージのみ)"), this);
    auto* channelRows = new QGridLayout(channels);
    for (int channel = 1; channel <= 16; ++channel) {
        auto* box = new QCheckBox(QString::number(channel), channels);
        channelRows->addWidget(box, (channel - 1) / 8, (channel - 1) % 8);
        m_channels[static_cast<std::size_t>(channel - 1)] = box;
    }
    auto* allChannels = new QPushButton(QString::fromUtf16(u"すべて"), channels);
    auto* noChannels = new QPushButton(QString::fromUtf16(u"なし"), channels);
    auto* channelButtons = new QHBoxLayout;
    channelButtons->addStretch();
    channelButtons->addWidget(allChannels);
    channelButtons->addWidget(noChannels);
    channelRows->addLayout(channelButtons, 2, 0, 1, 8);

    auto* showAll = new QPushButton(QString::fromUtf16(u"すべて表示(&A)"), this);
    auto* close = new QPushButton(QString::fromUtf16(u"閉じる"), this);
    m_said = new QLabel(this);
    m_said->setTextFormat(Qt::PlainText);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_said, 1);
    buttons->addWidget(showAll);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kinds);
    layout->addWidget(channels);
    layout->addLayout(buttons);

    for (QCheckBox* box : m_classes) connect(box, &QCheckBox::toggled, this, &FilterBox::changed);
    for (QCheckBox* box : m_channels) connect(box, &QCheckBox::toggled, this, &FilterBox::changed);
    const auto setAll = [this](auto& boxes, bool on) {
        m_following = true;
        for (QCheckBox* box : boxes) box->setChecked(on);
        m_following = false;
        changed();
    };
    connect(allKinds, &QPushButton::clicked, this, [this, setAll] { setAll(m_classes, true); });
    connect(noKinds, &QPushButton::clicked, this, [this, setAll] { setAll(m_classes, false); });
    connect(allChannels, &QPushButton::clicked, this, [this, setAll] { setAll(m_channels, true); });
    connect(noChannels, &QPushButton::clicked, this, [this, setAll] { setAll(m_channels, false); });
    connect(showAll, &QPushButton::clicked, this, [this] {
        if (m_filter) m_filter->showAll();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(&filter, &ListFilter::filterChanged, this, &FilterBox::follow);
    follow();
}

void FilterBox::follow() {
    if (!m_filter) return;
    const smf::RowFilter& f = m_filter->filter();
    m_following = true;
    for (int c = 0; c < smf::kEventClasses; ++c)
        m_classes[static_cast<std::size_t>(c)]->setChecked(f.Classes() & smf::RowFilter::ClassBit(static_cast<smf::EventClass>(c)));
    for (int channel = 1; channel <= 16; ++channel)
        m_channels[static_cast<std::size_t>(channel - 1)]->setChecked(f.Channels() & smf::RowFilter::ChannelBit(channel));
    m_following = false;
}

void FilterBox::changed() {
    if (m_following || !m_filter) return;
    std::uint16_t classes = 0, channels = 0;
    for (int c = 0; c < smf::kEventClasses; ++c)
        if (m_classes[static_cast<std::size_t>(c)]->isChecked()) classes |= smf::RowFilter::ClassBit(static_cast<smf::EventClass>(c));
    for (int channel = 1; channel <= 16; ++channel)
        if (m_channels[static_cast<std::size_t>(channel - 1)]->isChecked()) channels |= smf::RowFilter::ChannelBit(channel);
    m_filter->setFilter({classes, channels});
}

void FilterBox::say(const QString& text) { m_said->setText(text); }

QString FilterBox::said() const { return m_said->text(); }

void FilterBox::showBeside(QWidget* window, const QWidget* list, const std::optional<QPoint>& kept,
                           const std::vector<const QWidget*>& others) {
    ShowBox(this, window, list, m_classes.front(), kept, others);
}
