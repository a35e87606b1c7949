/*
 * Builds a modeless dialog of check boxes that shows a ListFilter's state and edits it. A class or
 * channel box that is toggled leads to changed, which gathers both groups into one filter and
 * hands it over, while a track box passes on its own track alone. The way back is follow, run on
 * filterChanged, which sets the boxes from the filter; tracksListed has the track boxes made anew
 * where needed. The flag m_following is up while code sets boxes, so that their toggled signals
 * are not taken for the user's.
 */
#include "app/tools/FilterBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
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
        // Down six rows, then on to the next column: c = 7 lands in row 1, column 1. The buttons
        // below take row 6, across both columns.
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
        // Eight channels a line: channel 10 goes to row 1, column 1.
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

    // A merged listing's tracks, as many as it has: eight a line, under a
    // scroll bar past six lines.
    m_tracksGroup = new QGroupBox(QString::fromUtf16(u"トラック (時間順の一覧のみ)"), this);
    auto* trackRows = new QVBoxLayout(m_tracksGroup);
    m_trackScroll = new QScrollArea(m_tracksGroup);
    m_trackScroll->setWidgetResizable(true);
    m_trackScroll->setFrameShape(QFrame::NoFrame);
    m_trackScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    trackRows->addWidget(m_trackScroll);
    auto* allTracks = new QPushButton(QString::fromUtf16(u"すべて"), m_tracksGroup);
    auto* noTracks = new QPushButton(QString::fromUtf16(u"なし"), m_tracksGroup);
    auto* trackButtons = new QHBoxLayout;
    trackButtons->addStretch();
    trackButtons->addWidget(allTracks);
    trackButtons->addWidget(noTracks);
    trackRows->addLayout(trackButtons);
    // The track buttons ask the filter itself and set no box here; the boxes are set in follow.
    connect(allTracks, &QPushButton::clicked, this, [this] {
        if (m_filter) m_filter->setAllTracksShown(true);
    });
    connect(noTracks, &QPushButton::clicked, this, [this] {
        if (m_filter) m_filter->setAllTracksShown(false);
    });

    auto* showAll = new QPushButton(QString::fromUtf16(u"すべて表示(&A)"), this);
    auto* close = new QPushButton(QString::fromUtf16(u"閉じる"), this);
    m_said = new QLabel(this);
    // Plain text, so that a message holding something like markup is shown as it is written.
    m_said->setTextFormat(Qt::PlainText);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_said, 1);
    buttons->addWidget(showAll);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kinds);
    layout->addWidget(channels);
    layout->addWidget(m_tracksGroup);
    layout->addLayout(buttons);

    // toggled fires for setChecked in code as well as for a click, which is why changed has to
    // look at m_following.
    for (QCheckBox* box : m_classes) connect(box, &QCheckBox::toggled, this, &FilterBox::changed);
    for (QCheckBox* box : m_channels) connect(box, &QCheckBox::toggled, this, &FilterBox::changed);
    // Without the flag each box that turns would send a filter of its own, up to 16 for the
    // channels. The flag must be down again before changed is called, since changed returns at
    // once while it is up.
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
    connect(&filter, &ListFilter::tracksListed, this, &FilterBox::makeTrackBoxes);
    // Last, because it needs the scroll area and the group, and ends in follow, which goes through
    // the class and channel boxes too.
    makeTrackBoxes();
}

// Boxes are replaced only when the track numbers or their order differ, or when there is no holder
// yet; otherwise they stay and are only set again.
void FilterBox::makeTrackBoxes() {
    if (!m_filter) return;
    const std::vector<int>& tracks = m_filter->listedTracks();
    bool same = tracks.size() == m_tracks.size();
    for (std::size_t i = 0; same && i < tracks.size(); ++i) same = m_tracks[i].first == tracks[i];
    if (!same || !m_trackBoxesHolder) {
        // Emptied before setWidget deletes the old holder, so that no pointer to a deleted box is
        // left in the list.
        m_tracks.clear();
        // Made without a parent: the scroll area takes ownership in setWidget, which wants the
        // layout to be in place by then.
        auto* holder = new QWidget;
        auto* grid = new QGridLayout(holder);
        grid->setContentsMargins(0, 0, 0, 0);
        constexpr int kAcross = 8;
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            // Tracks count from 0 in the filter and from 1 on screen.
            auto* box = new QCheckBox(QString::number(tracks[i] + 1), holder);
            grid->addWidget(box, static_cast<int>(i) / kAcross, static_cast<int>(i) % kAcross);
            // The track's number is copied into the lambda, as the list it comes from may have
            // changed by the time of a click.
            connect(box, &QCheckBox::toggled, this, [this, track = tracks[i]](bool on) {
                if (!m_following && m_filter) m_filter->setTrackShown(track, on);
            });
            m_tracks.emplace_back(tracks[i], box);
        }
        m_trackScroll->setWidget(holder);  // the boxes before go with their holder
        m_trackBoxesHolder = holder;
        // Rounded up to whole lines, six at most: 17 tracks give (17 + 7) / 8 = 3, 60 give 8, cut
        // to 6.
        const int lines = std::min<int>((static_cast<int>(tracks.size()) + kAcross - 1) / kAcross, 6);
        const int line = m_tracks.empty() ? 0 : m_tracks.front().second->sizeHint().height() + grid->verticalSpacing();
        m_trackScroll->setMinimumHeight(lines * line);
        m_tracksGroup->setVisible(!tracks.empty());
        adjustSize();
    }
    // Needed for new boxes, which start unchecked, and for kept ones alike.
    follow();
}

// Null for a track that is not listed. The box lives only until the track boxes are next replaced.
QCheckBox* FilterBox::trackBox(int track) const {
    for (const auto& [t, box] : m_tracks)
        if (t == track) return box;
    return nullptr;
}

void FilterBox::follow() {
    if (!m_filter) return;
    const smf::RowFilter& f = m_filter->filter();
    m_following = true;
    for (int c = 0; c < smf::kEventClasses; ++c)
        m_classes[static_cast<std::size_t>(c)]->setChecked(f.Classes() & smf::RowFilter::ClassBit(static_cast<smf::EventClass>(c)));
    for (int channel = 1; channel <= 16; ++channel)
        m_channels[static_cast<std::size_t>(channel - 1)]->setChecked(f.Channels() & smf::RowFilter::ChannelBit(channel));
    for (const auto& [track, box] : m_tracks) box->setChecked(m_filter->trackShown(track));
    m_following = false;
}

// Reads every class and channel box, not just the one toggled, as the filter is replaced whole. A
// group with nothing checked gives 0.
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
