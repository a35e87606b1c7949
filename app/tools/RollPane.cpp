// The piano roll in the window (RollPane.h).

#include "app/tools/RollPane.h"

#include <QEvent>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "app/tools/Choices.h"
#include "app/tools/ExtraColumns.h"
#include "app/tools/ListFilter.h"
#include "platform/eventlist/ListModel.h"
#include "platform/eventlist/ReportView.h"
#include "platform/text/Cp932.h"
#include "platform/win/CFileDialog.h"
#include "platform/win/CWinApp.h"
#include "roll/model/Picture.h"
#include "roll/view/PianoRoll.h"
#include "listing/MergedRows.h"
#include "session/GoToPlace.h"
#include "session/Session.h"
#include "smf/TempoMap.h"

namespace {

QString Text(const char16_t* utf16) { return QString::fromUtf16(utf16); }

// Calls a function when a widget is moved or resized.
class PlaceWatch : public QObject {
public:
    PlaceWatch(QObject* parent, std::function<void()> moved) : QObject(parent), m_moved(std::move(moved)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) m_moved();
        return false;
    }

private:
    std::function<void()> m_moved;
};

}  // namespace

// --- The listing's rows --------------------------------------------------------

int SessionRows::RowCount() const { return m_session.listing().places.rowCount(); }

std::uint32_t SessionRows::TickOfRow(int row) const {
    int first = 0;
    const std::span<const listing::RowPlace> page = m_session.listing().places.pageOf(row, first);
    if (page.empty()) return 0;
    return page[static_cast<std::size_t>(row - first)].tick;
}

int SessionRows::FirstRowAt(std::uint64_t tick) const {
    const long long at = static_cast<long long>(std::min<std::uint64_t>(tick, LLONG_MAX));
    const session::GoToRow to = session::FindRow(m_session, session::TickPlace{at}, RowCount());
    return to.outcome == session::GoToRow::Found ? to.row : -1;
}

namespace {

// The picture of a merged listing: its notes in the merge's order (each
// note's row the merged row of its note-on), each with its track, their
// lengths from each track's notes (ListingNotes::trackGates).
roll::Picture MergedPicture(const session::ListingNotes& notes, const std::shared_ptr<const std::uint8_t[]>& bytes,
                            int size, const smf::FileLayout& layout, const std::vector<int>& tracks, int rows,
                            roll::PictureTiming timing, std::stop_token stop) {
    const listing::MergeFile file{bytes, size, &layout, {}};
    const listing::MergeState from = listing::StartOfMerge(file, tracks);
    auto shared = std::make_shared<listing::MergeShared>();
    for (const listing::MergeTrack& t : from.tracks) {
        listing::MergeShared::Track s;
        s.track = t.track;
        if (static_cast<std::size_t>(t.track) < notes.trackGates.size()) s.gates = notes.trackGates[static_cast<std::size_t>(t.track)];
        shared->tracks.push_back(std::move(s));
    }
    listing::MergedRows<smf::NameTexts> merge(file, from, {.meanings = true, .gates = true}, shared);
    roll::PictureBuilder builder;
    while (!merge.Ended() && !stop.stop_requested() && merge.Rows() < rows) {
        merge.Make(4096, [&](const listing::MergedRow& r) {
            if (r.index >= rows || !r.gate || !r.meaning.IsNoteStart()) return;
            builder.Add(smf::Note{static_cast<int>(r.index), r.tick, *r.gate, r.meaning.key, r.meaning.channel,
                                  r.meaning.velocity},
                        r.track);
        });
    }
    for (const listing::MergeShared::Track& t : shared->tracks)
        if (t.gates) builder.SetTrackEnd(t.track, t.gates->EndTick());
    return builder.Finish(std::move(timing), rows, !stop.stop_requested());
}

}  // namespace

// --- The pane ------------------------------------------------------------------

RollPane::RollPane(session::Session& session, ReportView* view, ListFilter* filter, ExtraColumns* columns,
                   std::function<void()> askNotes, std::function<void(int)> goToRow)
    : QObject(view), m_session(session), m_view(view), m_filter(filter), m_columns(columns),
      m_askNotes(std::move(askNotes)), m_goToRow(std::move(goToRow)),
      m_rows(std::make_shared<SessionRows>(session)) {
    QWidget* host = view->parentWidget();
    m_rect = view->geometry();
    m_templateLeast = view->window()->minimumHeight();
    m_listLeast = m_rect.height();

    m_splitter = new QSplitter(Qt::Vertical, host);
    m_splitter->setObjectName(QStringLiteral("rollSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_roll = new PianoRoll(m_splitter);
    m_roll->setObjectName(QStringLiteral("pianoRoll"));
    m_listPlace = new QWidget(m_splitter);
    m_listPlace->setObjectName(QStringLiteral("listPlace"));
    m_listPlace->setMinimumHeight(view->minimumSizeHint().height());
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->hide();
    // Under the list, which stands over its own part of the splitter.
    m_splitter->lower();
    m_listPlace->installEventFilter(new PlaceWatch(m_listPlace, [this] {
        if (!m_shown || !m_view || !m_listPlace) return;
        m_view->setGeometry(QRect(m_listPlace->mapTo(m_splitter->parentWidget(), QPoint()), m_listPlace->size()));
    }));
    // The picture comes after the list in the window's Tab order.
    QWidget::setTabOrder(view, m_roll);

    // A picture shown starts with no band and no line.
    QObject::connect(m_roll, &PianoRoll::pictureShown, this, [this] {
        followList();
        followCurrent();
    });
    QObject::connect(m_roll, &PianoRoll::rowAsked, this, [this](int row) {
        if (m_goToRow) m_goToRow(row);
    });
    if (m_filter) {
        m_roll->setFilter(m_filter->filter());
        QObject::connect(m_filter, &ListFilter::filterChanged, this, [this] {
            if (m_filter) m_roll->setFilter(m_filter->filter());
            followList();
            followCurrent();
        });
    }
    if (m_columns) {
        m_roll->setMiddleCOctave(m_columns->middleCOctave());
        QObject::connect(m_columns, &ExtraColumns::middleCOctaveChanged, this, [this] {
            if (m_columns) m_roll->setMiddleCOctave(m_columns->middleCOctave());
        });
    }
    QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { followList(); });
    view->viewport()->installEventFilter(new PlaceWatch(view->viewport(), [this] { followList(); }));
    if (QItemSelectionModel* selection = view->selectionModel())
        QObject::connect(selection, &QItemSelectionModel::currentChanged, this, [this] { followCurrent(); });
    if (QAbstractItemModel* model = view->model()) {
        QObject::connect(model, &QAbstractItemModel::modelReset, this, [this] {
            // The list is emptied before a file opens or a track is listed:
            // once the command is over, a picture of no listing (another
            // file, or a track with nothing to list) goes.
            QTimer::singleShot(0, this, [this] {
                if (m_session.listing().track >= 0 || m_session.listing().running || !m_roll) return;
                m_made = false;
                if (m_roll->picture() || m_roll->making()) m_roll->setPicture(nullptr, nullptr);
            });
            followList();
            followCurrent();
        });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, this, [this] { followList(); });
    }

    // The save asks through the program's file dialog and tells a failure as
    // the other saves do: the file and why.
    m_roll->setSavePathAsker([](const QString& suggested) {
        const std::string name = UnicodeToPath(suggested);
        CFileDialog dialog(FALSE, "png", name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "PNG (*.png)|*.png||");
        if (dialog.DoModal() != IDOK) return QString();
        return PathToUnicode(dialog.GetPathName().View());
    });
    m_roll->setMessenger([](const QString& path, const QString& reason) {
        AfxFileMessageBox(UnicodeToCp932(Text(u"図を保存できません")).c_str(), UnicodeToPath(path).c_str(),
                          UnicodeToCp932(reason).c_str());
    });
    addMenuItems();
}

RollPane::~RollPane() {
    // The rows it was given read the session, which may go before the
    // widget does.
    if (m_roll) m_roll->setPicture(nullptr, nullptr);
}

void RollPane::addMenuItems() {
    QWidget* window = m_view->window();
    const auto key = [window](const QKeySequence& keys, auto&& run) {
        QObject::connect(new QShortcut(keys, window), &QShortcut::activated, window, run);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_R), [this] { toggle(); });
    key(QKeySequence(Qt::Key_F6), [this] { switchFocus(); });
    m_view->addMenuPart([this](QMenu& menu) {
        QAction* shown = menu.addAction(Text(u"ピアノロール(&R)"), [this] { toggle(); });
        shown->setCheckable(true);
        shown->setChecked(m_shown);
        shown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
        const bool picture = m_shown && m_roll && m_roll->picture() && m_roll->message().isEmpty();
        QAction* copy = menu.addAction(Text(u"ピアノロールの図をコピー(&I)"), [this] { copyPicture(); });
        copy->setEnabled(picture);
        QAction* save = menu.addAction(Text(u"ピアノロールの図をPNGで保存(&V)..."), [this] { savePicture(); });
        save->setEnabled(picture);
    });
}

void RollPane::setShown(bool shown) {
    if (shown == m_shown || !m_view || !m_roll) return;
    QWidget* window = m_view->window();
    if (!shown) {
        m_rollHeight = m_roll->height();
        const bool focused = m_roll->hasFocus();
        m_shown = false;
        m_splitter->hide();
        m_view->setGeometry(m_rect);
        window->setMinimumHeight(m_templateLeast);
        if (focused) m_view->setFocus();
        return;
    }
    m_shown = true;
    const int handle = m_splitter->handleWidth();
    const int height = std::max(m_rollHeight > 0 ? m_rollHeight : m_roll->sizeHint().height(),
                                m_roll->minimumSizeHint().height());
    setLeastHeight();
    // Where the window can grow (not maximized), it grows until the list
    // under the picture is as high as at the template's size.
    const int missing = m_listLeast + height + handle - m_rect.height();
    if (missing > 0 && !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        int want = window->height() + missing;
        if (const QScreen* screen = window->screen())
            want = std::max(window->minimumHeight(), std::min(want, screen->availableGeometry().height()));
        window->resize(window->width(), want);
    }
    m_splitter->setGeometry(m_rect);
    m_splitter->setSizes({height, std::max(1, m_rect.height() - height - handle)});
    m_splitter->show();
    followList();
    followCurrent();
    makePicture();
}

void RollPane::setLeastHeight() {
    if (!m_view || !m_roll) return;
    m_view->window()->setMinimumHeight(m_templateLeast + m_roll->minimumSizeHint().height() +
                                       m_splitter->handleWidth());
}

void RollPane::place(const QRect& rect) {
    m_rect = rect;
    if (!m_view) return;
    if (m_shown)
        m_splitter->setGeometry(rect);
    else
        m_view->setGeometry(rect);
}

void RollPane::switchFocus() {
    if (!m_view || !m_roll) return;
    if (!m_shown) {
        m_view->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    if (m_roll->hasFocus())
        m_view->setFocus(Qt::ShortcutFocusReason);
    else
        m_roll->setFocus(Qt::ShortcutFocusReason);
}

void RollPane::copyPicture() {
    if (m_shown && m_roll && m_roll->picture() && m_roll->message().isEmpty()) m_roll->copyPicture();
}

void RollPane::savePicture() {
    if (!m_shown || !m_roll || !m_roll->picture() || !m_roll->message().isEmpty()) return;
    m_roll->saveWithDialog();
}

// --- The listing ---------------------------------------------------------------

void RollPane::listingStarted() {
    m_made = false;
    if (!m_roll) return;
    m_roll->setPicture(nullptr, nullptr);
    m_roll->setListing(true);
    // The notes are made beside the listing, so that only the picture is
    // left to make once it is over: a million notes pictured 119 ms after
    // the listing's end, against 148 ms with the notes asked for then
    // (bench/NOTES.md, "The piano roll in the window").
    if (m_shown && m_askNotes && !m_session.notesAsked()) m_askNotes();
}

void RollPane::listingEnded() {
    if (m_roll) m_roll->setListing(false);
    makePicture();
}

void RollPane::notesMade() { makePicture(); }

void RollPane::makePicture() {
    const session::Listing& listing = m_session.listing();
    if (!m_shown || m_made || !m_roll || listing.running || listing.track < 0 || !m_session.file().loaded()) return;
    std::shared_ptr<const session::ListingNotes> notes = m_session.sharedNotes();
    if (!notes) {
        // Made beside the window for a long track: notesMade comes back.
        if (!m_session.notesAsked() && m_askNotes) m_askNotes();
        notes = m_session.sharedNotes();
        if (!notes) return;
    }
    m_made = true;
    const session::LoadedFile& file = m_session.file();
    // The timing made beside the listing, where it is there; else made with
    // the picture.
    std::optional<smf::Timing> timing;
    if (const smf::Timing* made = m_session.timing()) timing = *made;
    // A merged listing's notes come from each track's, in the merge's
    // order, each with its track: coloured by track.
    m_roll->setColourBy(m_session.merged() ? PianoRoll::ColourBy::Track : PianoRoll::ColourBy::Channel);
    roll::PictureJob::Make make = [notes, bytes = file.bytes, size = file.size, layout = file.layout,
                                   track = listing.track, merged = listing.merged, rows = m_rows->RowCount(),
                                   timing = std::move(timing)](std::stop_token stop) mutable {
        roll::PictureTiming picture{timing ? std::move(*timing) : smf::TimingOfTrack(layout, bytes.get(), size, track),
                                    {}, layout.division};
        // The marks along the top are the timing's own events.
        picture.marks = std::move(picture.timing.marks);
        picture.timing.marks = {};
        if (merged.empty()) return roll::MakePicture(notes->gates, std::move(picture), stop);
        return MergedPicture(*notes, bytes, size, layout, merged, rows, std::move(picture), stop);
    };
    m_roll->makePicture(std::move(make), m_rows);
}

// --- In step with the list -----------------------------------------------------

void RollPane::followList() {
    if (!m_shown || !m_view || !m_roll) return;
    const auto* model = qobject_cast<const ListModel*>(m_view->model());
    const int rows = model ? model->rowCount() : 0;
    if (rows == 0 || m_session.listing().running) {
        m_roll->setRowsInView(-1, -1);
        return;
    }
    const int first = std::clamp(m_view->firstVisibleRow(), 0, rows - 1);
    const int inView = std::max(1, m_view->viewport()->height() / std::max(1, m_view->rowHeight()));
    const int last = std::min(rows - 1, first + inView - 1);
    m_roll->setRowsInView(model->storeRow(first), model->storeRow(last));
}

void RollPane::followCurrent() {
    if (!m_shown || !m_view || !m_roll) return;
    const auto* model = qobject_cast<const ListModel*>(m_view->model());
    const QModelIndex current = m_view->currentIndex();
    const bool shown = model && current.isValid() && current.row() < model->rowCount();
    m_roll->setCurrentRow(shown ? model->storeRow(current.row()) : -1);
}

// --- Choices -------------------------------------------------------------------

void RollPane::restore(const Choices& choices) {
    if (choices.rollHeight) m_rollHeight = *choices.rollHeight;
    if (choices.rollShown) setShown(*choices.rollShown);
}

void RollPane::keep(Choices& choices) const {
    choices.rollShown = m_shown;
    const int height = m_shown && m_roll ? m_roll->height() : m_rollHeight;
    if (height > 0) choices.rollHeight = height;
}
