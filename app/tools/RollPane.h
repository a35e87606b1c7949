#pragma once
// The piano roll in the window: the picture of the listed rows' notes
// (PianoRoll) in a strip above the event list, the two in a splitter whose
// handle the user moves.  Hidden at first, when the list has the place the
// window gives it as before; shown and hidden by Ctrl+R and the list's menu
// ("ピアノロール"), kept from one start to the next (Choices.h).  While it
// is shown the window's least height is the template's and the picture's
// least height more, and the window (not maximized) grows until the list
// under the picture is as high as at the template's size.
//
// In step with the list: the rows in view are its band and the current row
// its line, a click or Enter on it goes to the first row at or after its
// time (the session's go-to of a tick), the filter's hidden kinds and
// channels are hidden in it, its octaves named as the 内容 column names
// them.  F6 moves the focus between the list and the picture; there Ctrl+C
// copies the picture and Ctrl+S saves it as PNG, as the list's menu items
// do (the save through the program's file dialog, a failure told with the
// file and why).
//
// The picture is made once a listing is over, from the listing's notes
// (session::ListingNotes, which the Gate column and the filter share; asked
// for at the listing's start while the picture is shown), on a thread of
// its own (roll::PictureJob, the caller's where none can be had),
// and only while the picture is shown: a listing with it hidden makes
// nothing for it.  A merged listing (several tracks in time order) gives
// the picture its notes with their tracks (roll::PictureBuilder, from each
// track's notes in the merge's order), coloured by track.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSplitter>
#include <functional>
#include <memory>
#include <optional>

#include "roll/model/ListRows.h"
#include "roll/view/PianoRoll.h"

struct Choices;
class ListFilter;
class ExtraColumns;
class ReportView;
namespace session {
class Session;
}

// The rows of the session's listing as the picture asks for them: their
// ticks from the listing's row places, the row at a tick by the session's
// go-to.  On the window's thread, while the session lives.
class SessionRows final : public roll::ListRows {
public:
    explicit SessionRows(const session::Session& session) : m_session(session) {}
    int RowCount() const override;
    std::uint32_t TickOfRow(int row) const override;
    int FirstRowAt(std::uint64_t tick) const override;

private:
    const session::Session& m_session;
};

class RollPane : public QObject {
    Q_OBJECT
public:
    // Beside the list of view, whose rows the session's listing put into
    // it.  askNotes has the session make the listing's notes (once);
    // goToRow makes a row of the listing (from 0) the list's current one,
    // or the next the list shows.
    RollPane(session::Session& session, ReportView* view, ListFilter* filter, ExtraColumns* columns,
             std::function<void()> askNotes, std::function<void(int row)> goToRow);
    ~RollPane() override;

    bool isShown() const { return m_shown; }
    void setShown(bool shown);
    void toggle() { setShown(!m_shown); }
    // F6: the focus from the list to the picture and back.
    void switchFocus();
    void copyPicture();
    void savePicture();

    // The list's place in the window, as the window's size gives it: the
    // list's alone while the picture is hidden, shared with it when shown.
    void place(const QRect& rect);

    // The listing's course, and its notes once made.
    void listingStarted();
    void listingEnded();
    void notesMade();

    // Shown or not, and the picture's height.
    void restore(const Choices& choices);
    void keep(Choices& choices) const;

    PianoRoll* roll() const { return m_roll; }
    QSplitter* splitter() const { return m_splitter; }

private:
    // Makes the picture of the listing if it is shown, over and its notes
    // are there, and it is not made yet.
    void makePicture();
    void followList();
    void followCurrent();
    void setLeastHeight();
    void addMenuItems();

    session::Session& m_session;
    QPointer<ReportView> m_view;
    QPointer<ListFilter> m_filter;
    QPointer<ExtraColumns> m_columns;
    std::function<void()> m_askNotes;
    std::function<void(int)> m_goToRow;
    QPointer<QSplitter> m_splitter;
    QPointer<PianoRoll> m_roll;
    QPointer<QWidget> m_listPlace;  // the splitter's part under the picture, where the list is put
    std::shared_ptr<SessionRows> m_rows;
    QRect m_rect;              // the list's place as the window gives it
    int m_templateLeast = 0;   // the window's least height without the picture
    int m_listLeast = 0;       // the list's height at the template's size
    int m_rollHeight = 0;      // the picture's height the user gave it (0: none yet)
    bool m_shown = false;
    bool m_placing = false;
    bool m_made = false;  // the picture of this listing made, or asked for
};
