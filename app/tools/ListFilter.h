#pragma once
// The filter of the listed rows by kind of event and by channel: which
// kinds (notes, controllers, program changes, texts, ...: smf::EventClass)
// and which channels 1 to 16 (of channel messages only) the list shows.
// Every row is shown at first.  A change applies at once to the rows listed,
// without listing them again: the list's model shows the rows of the store
// whose class the filter passes (RowsShown), read from the class of each
// row the listing's notes keep (session::ListingNotes, one byte a row, made
// once a listing when a filter is first set).  Until those are made (on a
// thread of their own for a long track) the list shows none and says it is
// filtering; then it shows them.  The current row stays the current one
// where it is still shown, at the same place in the view; where it is not,
// the next shown row becomes the current one.  With every row shown the
// model keeps nothing of its rows.
//
// A merged listing (several tracks in one list) is filtered by track too:
// the tracks hidden hide their rows, read from the track the session keeps
// for each row.  The tracks hidden hold for the next merged listings (of
// the same file or another) until they are changed; a listing of one track
// shows its track whatever they say.
//
// The filter is set by check boxes in its box (FilterBox, opened by Ctrl+L,
// the list's menu and the button beside the row count) and in the list's
// menu (addItemsTo).

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "platform/eventlist/RowsShown.h"
#include "smf/EventClass.h"

class ListModel;
class QMenu;
class ReportView;
namespace session {
class Session;
}

class ListFilter : public QObject, public RowsShown {
    Q_OBJECT
public:
    // For the list of view, whose model is a ListModel of the rows the
    // session's listing put into it.  askNotes: has the session make the
    // listing's notes, if it has not (the rows' classes come with them).
    ListFilter(ReportView* view, const session::Session& session, std::function<void()> askNotes);

    const smf::RowFilter& filter() const { return m_filter; }
    void setFilter(const smf::RowFilter& filter);
    // Whether the listing's rows are filtered: by kind or channel, or a
    // merged listing's by track.
    bool filtering() const { return !m_filter.ShowsAll() || tracksFiltered(); }
    // A merged listing's tracks (from 0) shown or hidden.
    bool trackShown(int track) const;
    void setTrackShown(int track, bool shown);
    // Every track shown, or none, at once.
    void setAllTracksShown(bool shown);
    bool tracksFiltered() const;
    // Every row shown (every track too).
    void showAll() { change({}, {}); }
    void setClassShown(smf::EventClass c, bool shown);
    void setChannelShown(int channel, bool shown);

    // The texts of a class (for check boxes and menu items, with their
    // mnemonics) and of the filter as the list says it is on.
    static QString classText(smf::EventClass c);

    // A listing starts: its rows are filtered as they come (once the
    // session's notes of it are made).
    void listingStarted();
    // The session's notes of the listing are made: the rows they class.
    void notesMade();

    // The filter's items for a menu: each class and channel, checked as
    // shown, and every row shown again.
    void addItemsTo(QMenu& menu);

    bool appendShown(int first, int end, std::vector<int>& rows) const override;
    bool shows(int row) const override;

    // The tracks of the merged listing (from 0), or none.
    const std::vector<int>& listedTracks() const;

signals:
    void filterChanged();
    // A listing started: a merged one has other tracks.
    void tracksListed();

private:
    ListModel* model() const;
    // Has the model show the rows the filter passes, keeping the current row.
    void apply();
    // The filter and the tracks hidden.
    void change(const smf::RowFilter& filter, std::vector<bool> hiddenTracks);
    // What the view says when it shows no rows.
    void sayWhenEmpty();

    QPointer<ReportView> m_view;
    const session::Session& m_session;
    std::function<void()> m_askNotes;
    smf::RowFilter m_filter;
    // By track number (from 0): hidden in a merged listing.
    std::vector<bool> m_hiddenTracks;
    // The current row (of the store), while the filter can't tell yet which
    // rows it shows: it becomes current again once it can.
    int m_waitingCurrent = -1;
    int m_waitingColumn = 0;
    int m_waitingOffset = 0;
};
