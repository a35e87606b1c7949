#pragma once
// The filter's box: a small window that stays open beside the main window,
// with a check box for each kind of event and for each channel (of channel
// messages), buttons that check or clear a group at once and show every
// row again, and a line that says how many rows are shown; for a merged
// listing, a check box for each of its tracks too.  Each change
// applies at once (ListFilter::setFilter); the box follows the filter as
// the list's menu changes it too.  Esc closes it.

#include <QDialog>
#include <QPointer>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "smf/EventClass.h"

class ListFilter;
class QCheckBox;
class QGroupBox;
class QScrollArea;
class QLabel;

class FilterBox : public QDialog {
    Q_OBJECT
public:
    FilterBox(QWidget* parent, ListFilter& filter);

    // Shows the box beside window, the first kind's box focused.
    void showBeside(QWidget* window, const QWidget* list, const std::optional<QPoint>& kept,
                    const std::vector<const QWidget*>& others);
    // What the line under the boxes says.
    void say(const QString& text);
    QString said() const;

    // The box's own controls, for tests.
    QCheckBox* classBox(smf::EventClass c) const { return m_classes[static_cast<std::size_t>(c)]; }
    QCheckBox* channelBox(int channel) const { return m_channels[static_cast<std::size_t>(channel - 1)]; }
    // The box of a merged listing's track (from 0), or null.
    QCheckBox* trackBox(int track) const;

private:
    // The boxes as the filter has it.
    void follow();
    // The tracks' boxes, for the tracks listed now.
    void makeTrackBoxes();
    void changed();

    QPointer<ListFilter> m_filter;
    std::array<QCheckBox*, smf::kEventClasses> m_classes{};
    std::array<QCheckBox*, 16> m_channels{};
    QGroupBox* m_tracksGroup = nullptr;
    QScrollArea* m_trackScroll = nullptr;
    QWidget* m_trackBoxesHolder = nullptr;
    std::vector<std::pair<int, QCheckBox*>> m_tracks;  // by track, in order
    QLabel* m_said;
    bool m_following = false;
};
