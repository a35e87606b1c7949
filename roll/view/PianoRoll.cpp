/*
 * Draws a picture's notes as a zoomable strip with a ruler above and a key gutter at its left, and
 * answers the mouse, the keyboard, tooltips and the list of rows. A picture comes in through
 * setPicture or from a job started by makePicture; both end in showPicture, which rebuilds the
 * marks and resets the view. The view is a start tick and a number of ticks a pixel, and xOfTick
 * and tickAtX convert by these two. Painting renders the notes into a cached image and lays the
 * band, the cursor, the gutter and the ruler over it; makeImage has to run before paintRuler,
 * which reads the bar lines it leaves in m_bars. Clicks go back to the list as row numbers, looked
 * up in m_rows.
 */
#include "roll/view/PianoRoll.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/eventlist/ContextMenuKey.h"
#include "smf/EventMeaning.h"
#include "smf/MeaningNames.h"
#include "smf/MeaningText.h"
#include "smf/PlaceCells.h"

namespace {

// Zoom steps: a notch of the wheel or a key is a factor of the square root
// of two; the closest zoom is 16 pixels a tick.
constexpr double kZoomStep = 1.4142135623730951;
constexpr double kMostPixelsPerTick = 16;
// The scroll bar counts pixels in an int: no picture is wider than this.
constexpr double kWidestPicture = 1 << 30;
// Bar lines at least this many pixels apart (else every second, fourth,
// ... bar has one), beat lines at least this many.
constexpr int kBarSpacing = 4;
constexpr int kBeatSpacing = 6;
// Keys shown at least: an octave.
constexpr int kLeastKeys = 12;
// The notes' strip is at least one pixel a key, for all 128.
constexpr int kLeastNotesHeight = 128;
// The stripes of a note never closed: two pixels in this many.
constexpr int kStripePeriod = 6;

// Keys count from a C at 0, so the remainder is the place in the octave: 1, 3, 6, 8 and 10 are C#,
// D#, F#, G# and A#. Key 61 leaves 1 and is black, key 60 leaves 0 and is white.
bool IsBlackKey(int key) {
    const int k = key % 12;
    return k == 1 || k == 3 || k == 6 || k == 8 || k == 10;
}

QString KeyNameOf(int key, int middleC) {
    smf::NoteNameText name;
    return QString::fromLatin1(name, static_cast<int>(smf::WriteNoteName(name, key, middleC)));
}

// Turns the smf cell writers, which fill a fixed buffer and return how many characters they wrote,
// into a QString. The count gives the length, so nothing here relies on a terminating zero.
QString Cell(std::size_t (*write)(smf::PlaceCell&, long long), long long value) {
    smf::PlaceCell cell;
    return QString::fromLatin1(cell, static_cast<int>(write(cell, value)));
}

QString TimeText(long long micros) { return Cell(&smf::WriteTimeCell, micros); }

QString BarText(const smf::MeterMap::Place& place) {
    smf::PlaceCell cell;
    return QString::fromLatin1(cell, static_cast<int>(smf::WriteBarCell(cell, place)));
}

// A tempo as the marks show it: "♩=120", "♩=93.75".
QString TempoLabel(std::uint32_t microsPerQuarter) {
    // The tempo comes in thousandths of a beat per minute: 640,000 microseconds a quarter are
    // 60,000,000 / 640,000 = 93.75 beats, held as 93,750.
    const std::int64_t bpm = smf::BpmThousandths(microsPerQuarter);
    // Two decimals are always written, so there is a point for the cutting of zeros to stop at:
    // 120.00 becomes "120." and then "120", not "12".
    QString text = QString::number(static_cast<double>(bpm) / 1000.0, 'f', 2);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return QString::fromUtf16(u"\u2669=") + text;
}

// A key signature as the marks show it: "G", "B♭m".
QString KeyLabel(int sharps, bool minor) {
    const std::string_view name = smf::KeyName(sharps, minor);
    // The letter alone; min lets an empty name through as an empty text. A second character
    // becomes the sharp sign for '#' and the flat sign for anything else.
    QString text = QString::fromLatin1(name.data(), static_cast<int>(std::min<std::size_t>(name.size(), 1)));
    if (name.size() > 1) text += name[1] == '#' ? QChar(0x266F) : QChar(0x266D);
    if (minor) text += QLatin1Char('m');
    return text;
}

}  // namespace

PianoRoll::PianoRoll(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // The bar stays even when the whole picture fits, so zooming in or out does not change the
    // height of the notes' strip.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt does not clear the viewport before a paint with this set, so paintEvent has to cover each
    // pixel itself; its first fill of the whole rectangle does that.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    setAccessibleName(QString::fromUtf16(u"ピアノロール"));
    m_colours = roll::RollColours::Of(palette());
    // Measured before the scroll bar is set: syncScrollBar asks for the notes' strip, whose left
    // and top edges are the gutter's width and the ruler's height.
    measureFont();
    syncScrollBar();
}

PianoRoll::~PianoRoll() {
    // The thread that makes a picture ends before anything it might tell of.
    m_job.reset();
}

// ---------------------------------------------------------------------------
// The picture and the list

void PianoRoll::setPicture(std::shared_ptr<const roll::Picture> picture, std::shared_ptr<const roll::ListRows> rows) {
    // Ending the job first waits for its thread, and a call it has already posted then finds no
    // m_job and does nothing. Without this a picture still being made could replace the one given
    // here.
    m_job.reset();
    m_rows = std::move(rows);
    showPicture(std::move(picture));
}

void PianoRoll::makePicture(roll::PictureJob::Make make, std::shared_ptr<const roll::ListRows> rows) {
    m_job.reset();
    m_rows = std::move(rows);
    // The old picture goes at once, since m_rows already belongs to the new listing; until the job
    // is done the strip shows the text from message().
    showPicture(nullptr);
    // Each job's call carries its own number. One still queued from an earlier job finds
    // m_jobSerial further on and returns, rather than take the new job's result.
    const unsigned serial = ++m_jobSerial;
    // Told on the job's thread (or on this one, before the job is stored,
    // where no thread could be had): taken here once the window's thread
    // gets to it.  The job ends before this widget does, and Qt drops what
    // is posted to a widget that is gone.
    m_job = std::make_unique<roll::PictureJob>(std::move(make), [this, serial] {
        QMetaObject::invokeMethod(
            this,
            [this, serial] {
                if (serial != m_jobSerial || !m_job) return;
                // Result hands out shared ownership, so the picture outlives the job that is reset
                // below. That reset joins the thread, which cannot be stuck in the posting: a
                // queued call does not wait for this thread.
                std::shared_ptr<const roll::Picture> picture = m_job->Result();
                if (!picture) return;
                m_job.reset();
                showPicture(std::move(picture));
                emit pictureShown();
            },
            Qt::QueuedConnection);
    });
    update();
}

// Starts over with a picture, or with none: the whole length in view, no band, no current row, the
// cursor at tick 0. The order counts: fitKeys sets the key range from which the cursor's key is
// taken, and m_fit, m_start and m_tpp have to be set before syncScrollBar reads them.
void PianoRoll::showPicture(std::shared_ptr<const roll::Picture> picture) {
    m_picture = std::move(picture);
    m_marks.clear();
    if (m_picture) {
        const smf::TrackMarks& marks = m_picture->Timing().marks;
        for (const smf::TempoMark& t : marks.tempos)
            m_marks.push_back({t.tick, Mark::Tempo, static_cast<int>(t.microsPerQuarter), 0});
        for (const smf::MeterMark& m : marks.meters)
            m_marks.push_back({m.tick, Mark::Meter, m.numerator, m.denominatorPower});
        for (const smf::KeyMark& k : marks.keys) m_marks.push_back({k.tick, Mark::Key, k.sharps, k.minor ? 1 : 0});
        // The searches in paintMarks and marksTextAt need the marks sorted by tick. The sort is
        // stable, so marks at one tick keep the order they were added in: tempo, meter, key.
        std::stable_sort(m_marks.begin(), m_marks.end(), [](const Mark& a, const Mark& b) { return a.tick < b.tick; });
    }
    fitKeys();
    m_band.reset();
    m_current.reset();
    m_cursorTick = 0;
    // The middle key of the range, rounded up: 60 to 71 gives 132 / 2 = 66.
    m_cursorKey = (m_lowKey + m_highKey + 1) / 2;
    // The image's key holds the picture's address, and a new picture may be given the address of
    // one just freed. Cleared, the key cannot make the old image pass for the new picture's.
    m_imageKey = {};
    m_fit = true;
    m_start = 0;
    m_tpp = fitTicksPerPixel();
    syncScrollBar();
    viewport()->update();
}

// Shows the keys the notes use, widened to an octave by turns above and below and kept within 0 to
// 127. A single key 60 grows to 55..66; key 127 alone can only grow downwards and gives 116..127.
// Without notes the range is 60..71, so the rows can be counted in any case.
void PianoRoll::fitKeys() {
    if (!m_picture || m_picture->LowKey() < 0) {
        m_lowKey = 60;
        m_highKey = 71;
        return;
    }
    m_lowKey = m_picture->LowKey();
    m_highKey = m_picture->HighKey();
    while (m_highKey - m_lowKey + 1 < kLeastKeys) {
        if (m_highKey < 127) ++m_highKey;
        if (m_highKey - m_lowKey + 1 < kLeastKeys && m_lowKey > 0) --m_lowKey;
    }
}

// Marks the ticks between two rows of the list as the band. A first row out of range clears the
// band, while a last row out of range is pulled back to between first and the final row.
void PianoRoll::setRowsInView(int first, int last) {
    if (!m_rows || first < 0 || first >= m_rows->RowCount()) {
        m_band.reset();
    } else {
        last = std::clamp(last, first, m_rows->RowCount() - 1);
        m_band = {m_rows->TickOfRow(first), m_rows->TickOfRow(last)};
        // Zoomed in, the picture follows the list.
        const double from = m_band->first, to = m_band->second;
        // The view moves only when the band lies wholly outside it, so a band still partly in
        // sight leaves the picture at rest. When it moves, the band starts a quarter of the
        // strip's width in from the left.
        const double viewEnd = m_start + notesRect().width() * m_tpp;
        if (!m_fit && (to < m_start || from > viewEnd)) setView(from - notesRect().width() * m_tpp / 4, m_tpp);
    }
    viewport()->update();
}

// Marks the row's tick and takes the keyboard's place there too, so that arrow keys go on from the
// list's row; the cursor keeps its key. A row out of range clears the mark but leaves the cursor.
void PianoRoll::setCurrentRow(int row) {
    if (!m_rows || row < 0 || row >= m_rows->RowCount()) {
        m_current.reset();
    } else {
        m_current = m_rows->TickOfRow(row);
        m_cursorTick = *m_current;
        ensureTickVisible(*m_current);
    }
    viewport()->update();
}

// A repaint is enough: currentShown reads the filter, and when its result differs from the one in
// the image's key, makeImage draws the notes afresh. The colouring set by setColourBy works the
// same way.
void PianoRoll::setFilter(const smf::RowFilter& filter) {
    m_filter = filter;
    viewport()->update();
}

void PianoRoll::setListing(bool running) {
    if (running == m_listing) return;
    m_listing = running;
    viewport()->update();
}

void PianoRoll::setMiddleCOctave(int octave) {
    // Any value other than the one for octave 3 counts as octave 4. Only the names in the gutter
    // and the tooltips change, so the image of the notes can stay.
    m_middleC = octave == smf::kMiddleCOctave3 ? smf::kMiddleCOctave3 : smf::kMiddleCOctave4;
    viewport()->update();
}

void PianoRoll::setColourBy(ColourBy by) {
    m_colourBy = by;
    viewport()->update();
}

// Gives the text to show in place of the notes, and an empty text when there are notes to draw.
// Painting, tooltips and the menu take an empty text as proof that m_picture is set, so the check
// for no picture has to stay first.
QString PianoRoll::message() const {
    if (!m_picture) {
        if (m_job) return QString::fromUtf16(u"音符の図を作っています…");
        return m_listing ? QString::fromUtf16(u"トラックを解析しています…")
                         : QString::fromUtf16(u"トラックを解析すると、その音符がここに描かれます");
    }
    if (m_picture->Notes() == 0) return QString::fromUtf16(u"音符はありません");
    const roll::Shown shown = currentShown();
    // Nothing is visible when the two masks share no bit: notes on channels 1 and 10 (bits 0 and
    // 9) under a filter that lets only channel 2 through (bit 1) give 0.
    if (!shown.notes || (m_picture->ChannelsUsed() & shown.channels) == 0)
        return QString::fromUtf16(u"フィルタで音符がすべて隠れています");
    return {};
}

// ---------------------------------------------------------------------------
// The view: zoom and scroll

QRect PianoRoll::notesRect() const { return viewport()->rect().adjusted(gutterWidth(), rulerHeight(), 0, 0); }

// Measured once a font: every x of a tick asks for the notes' strip (with
// the font measured each time, 76 ms against 1.6 ms for a paint of a
// million notes and their 74,723 marks: bench/NOTES.md).
void PianoRoll::measureFont() {
    const QFontMetrics metrics = fontMetrics();
    m_gutterWidth = metrics.horizontalAdvance(QStringLiteral("C#-1")) + 10;
    // Two lines of text: paintRuler puts the bar numbers on the upper one and paintMarks its
    // labels on the lower.
    m_rulerHeight = 2 * (metrics.height() + 2);
}

// At least one tick, even without a picture or for one that ends at tick 0. This keeps the ticks a
// pixel above zero, which xOfTick and the scroll bar divide by.
double PianoRoll::span() const {
    return m_picture ? std::max<double>(1, static_cast<double>(m_picture->EndTick())) : 1;
}

double PianoRoll::fitTicksPerPixel() const { return span() / std::max(1, notesRect().width()); }

// The closest zoom allowed: 1/16 tick a pixel, or coarser where that would make the picture wider
// than 2^30 pixels, so a span of 2^32 ticks stops at 4. For a very short picture the fit is finer
// still: 10 ticks over 800 pixels fit at 0.0125, and that is the limit then. The result is thus
// not above the fit, as the clamps in setView and zoomAbout require.
double PianoRoll::leastTicksPerPixel() const {
    return std::min(fitTicksPerPixel(), std::max(1.0 / kMostPixelsPerTick, span() / kWidestPicture));
}

void PianoRoll::setView(double startTick, double ticksPerPixel) {
    const double fit = fitTicksPerPixel();
    m_tpp = std::clamp(ticksPerPixel, leastTicksPerPixel(), fit);
    // Rounding can leave a zoom a hair under the fit. Within one part in 10^12 it still counts as
    // the whole picture, which resizeEvent then keeps fitted to the new width.
    m_fit = m_tpp >= fit * (1 - 1e-12);
    const double shown = notesRect().width() * m_tpp;
    // The view does not run past the end: with 10,000 ticks and 800 pixels at 5 ticks each, 4,000
    // ticks are shown and the start is at most 6,000.
    m_start = std::clamp(startTick, 0.0, std::max(0.0, span() - shown));
    if (m_fit) m_start = 0;
    syncScrollBar();
    viewport()->update();
}

void PianoRoll::syncScrollBar() {
    QScrollBar* bar = horizontalScrollBar();
    const int width = std::max(1, notesRect().width());
    // The small amount taken off keeps a quotient a hair above a whole number from costing one
    // more pixel: 800.0000001 stays 800.
    const double total = std::ceil(span() / m_tpp - 1e-6);
    // The bar's value is the pixel at the strip's left edge. A picture 2,000 pixels wide in a
    // strip of 800 gives 0 to 1,200; fitted, the range is empty.
    const int maximum = m_fit ? 0 : static_cast<int>(std::max(0.0, std::min(total, kWidestPicture) - width));
    // Changing the bar makes Qt call scrollContentsBy, which would set m_start back to a whole
    // pixel: at 5 ticks a pixel a start of 1,003 would come back as 1,005. The flag makes it
    // return at once.
    m_syncing = true;
    bar->setRange(0, maximum);
    bar->setPageStep(width);
    bar->setSingleStep(std::max(1, width / 20));
    bar->setValue(static_cast<int>(std::lround(m_start / m_tpp)));
    m_syncing = false;
}

// The distances Qt passes are left unused. The start is worked out anew from the bar's value, so
// repeated scrolling adds up no rounding errors, and the whole viewport is painted again.
void PianoRoll::scrollContentsBy(int, int) {
    if (m_syncing) return;
    const double shown = notesRect().width() * m_tpp;
    m_start = std::clamp(horizontalScrollBar()->value() * m_tpp, 0.0, std::max(0.0, span() - shown));
    viewport()->update();
}

// Zooms so that the tick under x stays under x. With the view starting at 0, 8 ticks a pixel and x
// 100 pixels into the strip, that tick is 800; a factor of 2 gives 4 ticks a pixel and a start of
// 800 - 400 = 400, and tick 800 is again 100 pixels in.
void PianoRoll::zoomAbout(double factor, double x) {
    const QRect notes = notesRect();
    // A wheel turned over the gutter zooms about the strip's left edge.
    x = std::clamp(x, static_cast<double>(notes.left()), static_cast<double>(notes.right() + 1));
    const double tick = tickAtX(x);
    // Clamped here as well as in setView, because the start is computed from it: with an unclamped
    // value the view would drift each time a zoom is asked for at the limit.
    const double tpp = std::clamp(m_tpp / factor, leastTicksPerPixel(), fitTicksPerPixel());
    setView(tick - (x - notes.left()) * tpp, tpp);
}

void PianoRoll::zoomIn() {
    const int x = xOfTick(m_cursorTick);
    const QRect notes = notesRect();
    // About the cursor while it is in view, else about the middle of the strip. zoomOut always
    // takes the cursor, and zoomAbout pulls one out of view to the nearer edge.
    zoomAbout(kZoomStep, x >= notes.left() && x <= notes.right() ? x : notes.center().x());
}

void PianoRoll::zoomOut() { zoomAbout(1 / kZoomStep, xOfTick(m_cursorTick)); }

void PianoRoll::zoomToFit() { setView(0, fitTicksPerPixel()); }

void PianoRoll::ensureTickVisible(double tick) {
    if (m_fit) return;
    const double shown = notesRect().width() * m_tpp;
    // Only a tick outside the view moves it, to a quarter of the width in from the left, which
    // leaves most of the strip for what follows.
    if (tick < m_start || tick >= m_start + shown) setView(tick - shown / 4, m_tpp);
}

int PianoRoll::xOfTick(double tick) const {
    // Rounded down, not towards zero: a tick half a pixel before the view falls in column -1,
    // where a plain cast would draw it in column 0.
    return notesRect().left() + static_cast<int>(std::floor((tick - m_start) / m_tpp));
}

double PianoRoll::tickAtX(double x) const { return m_start + (x - notesRect().left()) * m_tpp; }

// Row 0 is the highest key. Each edge is computed from the full height, so the rows meet without
// gaps though their heights differ by a pixel: 12 keys in 128 pixels start at 0, 10, 21, 32 and so
// on. A row equal to the number of keys gives the strip's bottom, which callers use as the last
// row's lower edge.
int PianoRoll::rowTop(int row) const {
    const QRect notes = notesRect();
    const int keys = m_highKey - m_lowKey + 1;
    return notes.top() + static_cast<int>(static_cast<long long>(row) * notes.height() / keys);
}

int PianoRoll::rowAtY(int y) const {
    const QRect notes = notesRect();
    const int keys = m_highKey - m_lowKey + 1;
    if (y < notes.top() || notes.height() <= 0) return -1;
    // A first guess, as rowTop rounds down and its inverse can miss by a row: with 12 keys in 128
    // pixels, y = 21 gives 252 / 128 = 1, yet row 2 starts at 21. The loops below step to the row
    // that holds y.
    int row = static_cast<int>(static_cast<long long>(y - notes.top()) * keys / notes.height());
    while (row > 0 && rowTop(row) > y) --row;
    while (row + 1 < keys && rowTop(row + 1) <= y) ++row;
    // Below the last row the guess comes out at the number of keys or more, and the answer is -1,
    // as it is above the strip.
    return row < keys ? row : -1;
}

// Empty for a key outside the range, and also where the strip has fewer pixels than keys and a row
// gets none, so callers test for an empty rectangle.
QRect PianoRoll::keyRect(int key) const {
    if (key < m_lowKey || key > m_highKey) return {};
    const int row = m_highKey - key;
    const QRect notes = notesRect();
    return QRect(notes.left(), rowTop(row), notes.width(), rowTop(row + 1) - rowTop(row));
}

roll::View PianoRoll::currentView() const {
    return {m_start, m_tpp, std::max(0, notesRect().width()), m_lowKey, m_highKey};
}

// Painting, message() and noteAt take the filter from here, so that the pointer does not find a
// note the filter hides.
roll::Shown PianoRoll::currentShown() const {
    roll::Shown shown;
    shown.notes = (m_filter.Classes() & smf::RowFilter::ClassBit(smf::EventClass::Notes)) != 0;
    shown.channels = m_filter.Channels();
    shown.byTrack = m_colourBy == ColourBy::Track;
    return shown;
}

// ---------------------------------------------------------------------------
// Painting

void PianoRoll::makeImage() {
    const QRect notes = notesRect();
    // Holds what the pixels depend on: picture, view, filter and colouring, size and palette.
    // Anything new that changes the image has to join it, or an old image stays on screen. The
    // band and the cursor are left out because they are drawn over the image, so moving them does
    // not render the notes again.
    const ImageKey key{m_picture.get(), currentView(), currentShown(), notes.size(), m_paletteSerial};
    if (key == m_imageKey && !m_image.isNull()) return;
    m_imageKey = key;
    const roll::View& view = key.view;
    m_cells.Make(*m_picture, view, key.shown);
    if (m_image.size() != notes.size()) m_image = QImage(notes.size(), QImage::Format_RGB32);
    if (m_image.isNull()) return;

    // The bar lines, and the beat lines where they stand far enough apart,
    // as each column's background under the notes.
    m_bars = roll::BarLinesOf(m_picture->Timing().timing.meter, view, kBarSpacing, kBeatSpacing);
    const std::vector<std::uint8_t>& lines = m_bars.columns;

    // Each key's rows of pixels: its cells' colours, the last row left
    // empty where a key is four pixels or more tall, so that the notes of
    // keys side by side stay apart; a note never closed striped.
    const roll::RollColours& c = m_colours;
    const int keys = view.Rows();
    std::vector<QRgb> line(static_cast<std::size_t>(view.columns));
    std::vector<QRgb> emptyLine(static_cast<std::size_t>(view.columns));
    std::array<std::vector<QRgb>, kStripePeriod> stripedLines;
    for (int r = 0; r < keys; ++r) {
        const int top = rowTop(r) - notes.top(), bottom = rowTop(r + 1) - notes.top();
        // With fewer pixels than keys some rows have no pixel line of their own.
        if (bottom <= top) continue;
        const int black = IsBlackKey(view.highKey - r) ? 1 : 0;
        const std::uint16_t* cells = m_cells.Row(r);
        bool open = false;
        for (int x = 0; x < view.columns; ++x) {
            const std::uint16_t cell = cells[x];
            // The column's bar or beat line is chosen together with the key's colour, so the lines
            // run through the empty cells of white and black keys alike and notes cover them.
            const QRgb empty = c.empty[static_cast<std::size_t>(black)][lines[static_cast<std::size_t>(x)]];
            emptyLine[static_cast<std::size_t>(x)] = empty;
            if (!cell) {
                line[static_cast<std::size_t>(x)] = empty;
                continue;
            }
            const auto colour = static_cast<std::size_t>(roll::cell::Colour(cell));
            const auto shade = static_cast<std::size_t>(roll::cell::Shade(cell));
            // The column where a note starts has a colour of its own, which parts notes that
            // follow each other on one key.
            line[static_cast<std::size_t>(x)] =
                (cell & roll::cell::kStart) ? c.noteStart[colour][shade] : c.note[colour][shade];
            // One such cell is enough for the row to need its striped lines; other rows use the
            // plain line and skip making them.
            open |= (cell & roll::cell::kOpen) != 0;
        }
        // The stripes of notes never closed run down to the left, two pixels
        // in six: a pixel line's stripes follow from its y modulo 6, so each
        // of those six lines is made once a key and copied (4.38 ms against
        // 9.06 ms for a paint where nearly every cell is such a note's:
        // bench/NOTES.md).
        if (open) {
            for (int phase = 0; phase < kStripePeriod; ++phase) {
                std::vector<QRgb>& striped = stripedLines[static_cast<std::size_t>(phase)];
                striped = line;
                // k is (phase + x) modulo 6, counted along to spare the division. Phase 0 stripes
                // columns 0, 1, 6 and 7, and phase 1 stripes 0, 5 and 6: each line down moves the
                // stripe one pixel to the left. A note's start column keeps its own colour.
                for (int x = 0, k = phase; x < view.columns; ++x, k = k + 1 == kStripePeriod ? 0 : k + 1) {
                    const std::uint16_t cell = cells[x];
                    if (k < 2 && (cell & roll::cell::kOpen) && !(cell & roll::cell::kStart))
                        striped[static_cast<std::size_t>(x)] =
                            c.openStripe[static_cast<std::size_t>(roll::cell::Colour(cell))]
                                        [static_cast<std::size_t>(roll::cell::Shade(cell))];
                }
            }
        }
        const int noteBottom = bottom - top >= 4 ? bottom - 1 : bottom;
        const std::size_t bytes = static_cast<std::size_t>(view.columns) * sizeof(QRgb);
        for (int y = top; y < bottom; ++y) {
            const std::vector<QRgb>& source = y >= noteBottom ? emptyLine
                                              : open ? stripedLines[static_cast<std::size_t>(y % kStripePeriod)]
                                                     : line;
            // The format keeps one QRgb a pixel and the image is view.columns wide, so a line of
            // colours is copied as it stands. The stripes go by the image's y, not the row's, and
            // so run on from key to key.
            std::memcpy(m_image.scanLine(y), source.data(), bytes);
        }
    }
}

// Paints from the back to the front: the image of the notes, octave lines, arrows of open notes,
// the band, the current row and the cursor, then the gutter and ruler beside the strip.
void PianoRoll::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QRect notes = notesRect();
    const roll::RollColours& c = m_colours;
    p.fillRect(viewport()->rect(), c.gutter);
    // The keyboard's place and the focus frame are the widget's, not the
    // picture's: left out of the picture as an image.
    const bool focused = hasFocus() && !m_asImage;
    const QString text = message();
    // With a text to show, or no room for notes, makeImage is not reached and the ruler stays
    // without bars and marks.
    if (!text.isEmpty() || notes.width() <= 0 || notes.height() <= 0) {
        p.fillRect(notes, palette().color(QPalette::Base));
        p.setPen(c.text);
        p.drawText(notes.adjusted(8, 4, -8, -4), Qt::AlignCenter | Qt::TextWordWrap, text);
        paintRuler(p, notes);
        if (focused) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 1));
            p.drawRect(notes.adjusted(0, 0, -1, -1));
        }
        return;
    }
    makeImage();
    p.drawImage(notes.topLeft(), m_image);
    // The arrows, the band and the cursor may lie partly or wholly outside the view; without the
    // clip they would run into the gutter.
    p.setClipRect(notes);

    // A line under each C: the octaves.
    p.setPen(c.octaveLine);
    for (int key = m_lowKey; key <= m_highKey; ++key) {
        if (key % 12 != 0 || key == m_lowKey) continue;
        // The last pixel line of the C's own row, one above the top of the row beneath. The lowest
        // key has no row beneath it and is passed over.
        const int y = rowTop(m_highKey - key + 1) - 1;
        p.drawLine(notes.left(), y, notes.right(), y);
    }
    // Notes never closed: a triangle that points on, its tip where they end
    // (the track's end, the picture's right edge when it is all shown).
    p.setRenderHint(QPainter::Antialiasing);
    for (int r = 0; r < static_cast<int>(m_cells.OpenEnds().size()); ++r) {
        // By row, the column where an open note ends; below zero the row has no arrow.
        const int end = m_cells.OpenEnds()[static_cast<std::size_t>(r)];
        if (end < 0) continue;
        const int top = rowTop(r), bottom = rowTop(r + 1);
        // The arrow keeps a half height of at least 3 pixels, so a row 2 pixels tall still gets
        // one 6 pixels tall and 4.5 long, reaching over its neighbours.
        const double mid = (top + bottom) / 2.0, half = std::max(3.0, (bottom - top) / 2.0);
        const double tip = notes.left() + end + 1;
        QPainterPath arrow;
        arrow.moveTo(tip - half * 1.5, mid - half);
        arrow.lineTo(tip, mid);
        arrow.lineTo(tip - half * 1.5, mid + half);
        arrow.closeSubpath();
        p.fillPath(arrow, c.text);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    // The rows in view, and the current row.
    if (m_band) {
        const int x0 = xOfTick(m_band->first);
        // At least two pixels wide, so that both edges can be seen: a band that starts and ends in
        // column 100 covers 100 and 101.
        const int x1 = std::max(xOfTick(m_band->second) + 1, x0 + 2);
        p.fillRect(QRect(x0, notes.top(), x1 - x0, notes.height()), c.band);
        p.setPen(c.bandEdge);
        p.drawLine(x0, notes.top(), x0, notes.bottom());
        p.drawLine(x1 - 1, notes.top(), x1 - 1, notes.bottom());
    }
    if (m_current) p.fillRect(QRect(xOfTick(*m_current), notes.top(), 2, notes.height()), c.current);
    // The keyboard's place.
    if (focused) {
        const int x = xOfTick(m_cursorTick);
        p.setPen(QPen(c.cursor, 1, Qt::DashLine));
        p.drawLine(x, notes.top(), x, notes.bottom());
        const QRect key = keyRect(m_cursorKey);
        // The box goes round the cursor's key on its dashed line, and is left out where the key
        // has no pixels.
        if (!key.isEmpty()) p.drawRect(QRect(x - 3, key.top(), 6, std::max(1, key.height() - 1)));
    }
    p.setClipping(false);
    paintGutter(p, notes);
    paintRuler(p, notes);
    if (focused) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1));
        p.drawRect(notes.adjusted(0, 0, -1, -1));
    }
}

void PianoRoll::paintGutter(QPainter& p, const QRect& notes) {
    const QRect gutter(0, notes.top(), notes.left(), notes.height());
    p.fillRect(gutter, m_colours.gutter);
    p.setPen(m_colours.text);
    const int height = fontMetrics().height();
    int freeFrom = notes.top();
    // The C of each octave, named at its row, from the top down, where the
    // name above leaves room.
    for (int key = m_highKey; key >= m_lowKey; --key) {
        if (key % 12 != 0) continue;
        const int r = m_highKey - key;
        const int mid = (rowTop(r) + rowTop(r + 1)) / 2;
        // The name is centred on its key but held inside the strip, so a C at the very bottom has
        // its name moved up, not cut off.
        const int top = std::max(notes.top(), std::min(mid - height / 2, notes.bottom() - height + 1));
        // A name that would touch the one above is skipped. With a C every 12 pixels and a font 15
        // pixels high, the names 24 pixels apart remain.
        if (top < freeFrom) continue;
        p.drawText(QRect(0, top, gutter.width() - 4, height), Qt::AlignRight | Qt::AlignVCenter,
                   KeyNameOf(key, m_middleC));
        freeFrom = top + height;
    }
}

void PianoRoll::paintRuler(QPainter& p, const QRect& notes) {
    const int lineHeight = rulerHeight() / 2;
    const QRect ruler(0, 0, viewport()->width(), notes.top());
    p.fillRect(ruler, m_colours.ruler);
    p.setPen(m_colours.octaveLine);
    p.drawLine(notes.left(), notes.top() - 1, notes.right(), notes.top() - 1);
    // m_bars still holds the lines of the last image made, which may belong to another picture;
    // while a text stands in for the notes they are not drawn.
    if (!m_picture || !message().isEmpty()) return;
    p.setClipRect(QRect(notes.left(), 0, notes.width(), notes.top()));
    // The bar numbers over their lines.
    // Numbered every 1, 2, 4, 8, ... lines, as far apart as the widest
    // number needs, so that the numbers counted run in even steps.
    p.setPen(m_colours.text);
    const QFontMetrics metrics = fontMetrics();
    const std::vector<roll::BarLine>& bars = m_bars.bars;
    long long labelStep = m_bars.step;
    if (bars.size() >= 2) {
        const double barWidth = static_cast<double>(notes.width()) / static_cast<double>(bars.size());
        const int widest = metrics.horizontalAdvance(QString::number(bars.back().bar)) + 8;
        while (labelStep / m_bars.step * barWidth < widest && labelStep < (1LL << 50)) labelStep *= 2;
    }
    int freeFrom = notes.left();
    for (const auto& [tick, bar] : bars) {
        const int x = xOfTick(static_cast<double>(tick));
        p.drawLine(x, lineHeight - 4, x, lineHeight);
        // Counted from bar 1, so the first bar keeps its number at any step. Where bars are
        // shorter than the average, freeFrom still holds back a number that would run into the one
        // before.
        if ((bar - 1) % labelStep != 0 || x + 2 < freeFrom) continue;
        const QString number = QString::number(bar);
        const int width = metrics.horizontalAdvance(number);
        p.drawText(QRect(x + 2, 0, width + 2, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, number);
        freeFrom = x + 2 + width + 6;
    }
    paintMarks(p, notes);
    p.setClipping(false);
}

void PianoRoll::paintMarks(QPainter& p, const QRect& notes) {
    const bool shown = (m_filter.Classes() & smf::RowFilter::ClassBit(smf::EventClass::TempoMeterKey)) != 0;
    if (!shown || m_marks.empty()) return;
    const int lineHeight = rulerHeight() / 2;
    const QFontMetrics metrics = fontMetrics();
    // The tick just past the right edge; marks from there on are not drawn.
    const double to = tickAtX(notes.right() + 1);
    const auto firstAtOrAfter = [this](double tick) {
        return std::lower_bound(m_marks.begin(), m_marks.end(), tick,
                                [](const Mark& m, double t) { return static_cast<double>(m.tick) < t; });
    };
    int freeFrom = notes.left();
    QVector<QLine> ticks;
    // A column at a time: far out, tens of thousands of marks share the
    // strip's columns, and each column's first is enough (a paint of 74,723
    // marks, the band moved, 1.09 ms against 2.0 ms: bench/NOTES.md).
    for (auto at = firstAtOrAfter(m_start); at != m_marks.end() && static_cast<double>(at->tick) < to;) {
        const int x = xOfTick(at->tick);
        ticks.append(QLine(x, notes.top() - 4, x, notes.top() - 1));
        // The first mark of a later column. Going on by at least one tick passes the other marks
        // of this tick, already in the label, and ensures the loop moves forward even if rounding
        // puts the next column's tick at or before this one.
        const auto next = firstAtOrAfter(std::max(tickAtX(x + 1), static_cast<double>(at->tick) + 1));
        // No room for a label: the mark keeps its short line and its text is left out.
        if (x < freeFrom) {
            at = next;
            continue;
        }
        // Every mark at this tick, in one label.
        QString label;
        for (auto same = at; same != m_marks.end() && same->tick == at->tick; ++same) {
            if (!label.isEmpty()) label += QLatin1Char(' ');
            switch (same->kind) {
                case Mark::Tempo:
                    label += TempoLabel(static_cast<std::uint32_t>(same->a));
                    break;
                case Mark::Meter:
                    // The denominator is kept as a power of two: 6 with a power of 3 shows as 6/8.
                    // The power is capped at 30 because a shift by 64 or more is undefined.
                    label +=
                        QString::number(same->a) + QLatin1Char('/') + QString::number(1LL << std::min(same->b, 30));
                    break;
                case Mark::Key:
                    label += KeyLabel(same->a, same->b != 0);
                    break;
            }
        }
        const int width = metrics.horizontalAdvance(label);
        p.drawText(QRect(x + 2, lineHeight, width + 2, lineHeight - 2), Qt::AlignLeft | Qt::AlignVCenter, label);
        freeFrom = x + 2 + width + 6;
        at = next;
    }
    // Drawn last and in one call: the labels above use the text pen that paintRuler set, and this
    // changes it.
    p.setPen(m_colours.octaveLine);
    p.drawLines(ticks);
}

// ---------------------------------------------------------------------------
// What the pointer and the keyboard's place tell

std::optional<std::size_t> PianoRoll::noteAt(int x, int key) const {
    if (!m_picture || x < 0) return std::nullopt;
    const roll::View view = currentView();
    if (x >= view.columns) return std::nullopt;
    const roll::Shown shown = currentShown();
    const double perColumn = 1.0 / view.ticksPerColumn;
    // Widened to whole ticks, as a column may cover less than one: at 1/16 tick a pixel, the
    // column from 100.25 to 100.3125 asks for ticks 100 up to 101. Taking at least from + 1 below
    // keeps the range from being empty, for which the walk would return at once.
    const double from = std::max(0.0, std::floor(view.TickOf(x)));
    const double to = std::ceil(view.TickOf(x + 1));
    std::optional<std::size_t> found;
    m_picture->ForEachBackward(static_cast<std::uint64_t>(from), static_cast<std::uint64_t>(std::max(to, from + 1)),
                               [&](std::size_t note, std::uint32_t tick, std::uint64_t end, roll::Picture::Bits bits) {
                                   // Returning true goes on to the next note. The notes come last
                                   // row first, so the first that fits is the one drawn on top,
                                   // and returning false ends the walk there.
                                   if (bits.Key() != key || !shown.ShowsChannel(bits.Channel())) return true;
                                   // The tick range was widened, so the note's own columns are
                                   // checked: close in, a note can sound in the range without
                                   // reaching column x.
                                   const roll::ColumnSpan span = roll::SpanOf(view, perColumn, tick, end);
                                   if (x < span.first || x > span.last) return true;
                                   found = note;
                                   return false;
                               });
    return found;
}

// Names a tick by bar, tick and time, leaving out the bar or the time where its map is not known.
// m_picture has to be set, which callers make sure of through message() or a note they have found.
QString PianoRoll::placeText(std::uint32_t tick) const {
    const smf::Timing& timing = m_picture->Timing().timing;
    QString text;
    if (timing.meter.Known()) text += BarText(timing.meter.At(tick)) + QStringLiteral("  ");
    text += QString::number(tick) + QString::fromUtf16(u" tick");
    if (timing.time.Known()) text += QStringLiteral("  ") + TimeText(timing.time.MicrosAt(tick));
    return text;
}

QString PianoRoll::noteText(std::size_t note) const {
    const roll::PictureNote n = m_picture->NoteAt(note);
    smf::EventMeaning meaning;
    meaning.kind = smf::EventKind::NoteOn;
    meaning.channel = n.channel;
    meaning.key = n.key;
    meaning.velocity = n.velocity;
    smf::MeaningTextOptions options;
    options.middleCOctave = m_middleC;
    QString text = QString::fromStdString(smf::MeaningText(meaning, options));
    text += QString::fromUtf16(u"\n開始 ") + placeText(n.tick);
    text += QString::fromUtf16(u"\n長さ ") + QString::number(n.length) + QString::fromUtf16(u" tick");
    const smf::TimeMap& time = m_picture->Timing().timing.time;
    // The time depends on where the note starts as well as on its length, since the tempo may
    // differ or change on the way.
    if (time.Known()) text += QStringLiteral("  ") + TimeText(smf::GateMicros(time, n.tick, n.length));
    if (!n.closed) text += QString::fromUtf16(u"\n終わりがありません (トラックの終わりまで)");
    // Rows and tracks count from 0 in the picture and from 1 in the text.
    text += QString::fromUtf16(u"\n行 ") + QString::number(n.row + 1);
    if (m_picture->Tracks() > 1) text += QString::fromUtf16(u"  トラック ") + QString::number(n.track + 1);
    return text;
}

QString PianoRoll::marksTextAt(int x) const {
    QStringList lines;
    // Takes in three pixels to either side of the pointer, x - 3 to x + 3, since a mark is a line
    // one pixel wide. At most 12 marks are listed, which keeps the tooltip small far out, where
    // many share a pixel.
    const double from = tickAtX(x - 3), to = tickAtX(x + 4);
    auto at = std::lower_bound(m_marks.begin(), m_marks.end(), from,
                               [](const Mark& m, double t) { return static_cast<double>(m.tick) < t; });
    for (; at != m_marks.end() && static_cast<double>(at->tick) < to && lines.size() < 12; ++at) {
        smf::EventMeaning meaning;
        switch (at->kind) {
            case Mark::Tempo:
                meaning.kind = smf::EventKind::Tempo;
                meaning.microsPerQuarter = static_cast<std::uint32_t>(at->a);
                break;
            case Mark::Meter:
                meaning.kind = smf::EventKind::TimeSignature;
                meaning.meter = {static_cast<std::uint8_t>(at->a), static_cast<std::uint8_t>(at->b), 24, 8};
                break;
            case Mark::Key:
                meaning.kind = smf::EventKind::KeySignature;
                meaning.keySignature = {static_cast<std::int8_t>(at->a), at->b != 0};
                break;
        }
        QString text = QString::fromStdString(smf::MeaningText(meaning));
        // The clocks of a time signature are not kept: the meter alone.
        if (at->kind == Mark::Meter)
            text = QString::number(at->a) + QLatin1Char('/') + QString::number(1LL << std::min(at->b, 30));
        lines.append(text + QStringLiteral("  (") + placeText(at->tick) + QLatin1Char(')'));
    }
    return lines.join(u'\n');
}

QString PianoRoll::textAt(const QPoint& point) const {
    const QRect notes = notesRect();
    const QString said = message();
    if (notes.contains(point)) {
        if (!said.isEmpty()) return said;
        const int row = rowAtY(point.y());
        if (row < 0) return {};
        const std::optional<std::size_t> note = noteAt(point.x() - notes.left(), m_highKey - row);
        return note ? noteText(*note) : QString();
    }
    // Over the ruler and the gutter there is nothing to tell while a text stands in for the notes.
    // This also keeps placeText below from being reached without a picture.
    if (!said.isEmpty()) return {};
    if (point.y() < notes.top() && point.x() >= notes.left()) {
        // The lower half of the ruler tells of its marks while the filter shows them; the upper
        // half, or both with the marks hidden, tells the place in time.
        if (point.y() >= notes.top() / 2 &&
            (m_filter.Classes() & smf::RowFilter::ClassBit(smf::EventClass::TempoMeterKey)))
            return marksTextAt(point.x());
        // Clamped before the cast, as converting a double outside the range of the integer type is
        // undefined.
        return placeText(
            static_cast<std::uint32_t>(std::clamp(tickAtX(point.x()), 0.0, static_cast<double>(UINT32_MAX))));
    }
    if (point.x() < notes.left() && point.y() >= notes.top()) {
        const int row = rowAtY(point.y());
        if (row < 0) return {};
        const int key = m_highKey - row;
        return KeyNameOf(key, m_middleC) + QLatin1Char('(') + QString::number(key) + QLatin1Char(')');
    }
    return {};
}

// ---------------------------------------------------------------------------
// Mouse and keys

bool PianoRoll::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = textAt(help->pos());
        // An empty text hides the tooltip, which would otherwise go on showing what the pointer
        // has left.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

bool PianoRoll::event(QEvent* event) {
    // The keys the picture answers are its own while it has the focus, not
    // the window's shortcuts (the list's Ctrl+C, Enter that ends the
    // program).
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as an ordinary press, which
        // keyPressEvent then handles. A key added there needs a case here too, or a shortcut of
        // the window with the same key takes it first.
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Home:
            case Qt::Key_End:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Plus:
            case Qt::Key_Equal:
            case Qt::Key_Minus:
            case Qt::Key_0:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                event->accept();
                return true;
            case Qt::Key_C:
            case Qt::Key_S:
                if (key->modifiers() == Qt::ControlModifier) {
                    event->accept();
                    return true;
                }
                break;
            default:
                break;
        }
    }
    return QAbstractScrollArea::event(event);
}

void PianoRoll::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A fitted picture is fitted to the new width; otherwise the zoom stays and setView pulls the
    // start back if the wider strip would run past the end.
    setView(m_start, m_fit ? fitTicksPerPixel() : m_tpp);
}

void PianoRoll::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // The sideways movement counts only when there is none up or down.
    const int steps = delta.y() != 0 ? delta.y() : delta.x();
    if (event->modifiers() & Qt::ControlModifier) {
        // A notch is 120 units, so one notch zooms by the square root of two and two notches by 2;
        // finer wheels give parts of a step.
        zoomAbout(std::pow(kZoomStep, steps / 120.0), event->position().x());
    } else {
        QScrollBar* bar = horizontalScrollBar();
        // A notch moves three single steps (120 / 40), each a twentieth of the width: 120 pixels
        // in a strip of 800. Turning the wheel forward goes back in time.
        bar->setValue(bar->value() - steps * bar->singleStep() / 40);
    }
    event->accept();
}

void PianoRoll::askRowAt(double tick) {
    if (!m_rows || m_rows->RowCount() == 0) return;
    // Rounded up to a whole tick: a place at 100.25 is looked up as 101, so an event at tick 100,
    // already passed, is not the one asked for.
    const double at = std::max(0.0, std::ceil(tick));
    int row = m_rows->FirstRowAt(static_cast<std::uint64_t>(at));
    // Past the last row's time: the last row.
    if (row < 0) row = m_rows->RowCount() - 1;
    emit rowAsked(row);
}

void PianoRoll::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_picture) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const QRect notes = notesRect();
    if (point.x() < notes.left()) return;
    const double tick = std::max(0.0, tickAtX(point.x()));
    // A click in the ruler has no key: it moves the cursor in time and leaves its key as it was.
    const int row = notes.contains(point) ? rowAtY(point.y()) : -1;
    m_cursorTick = tick;
    if (row >= 0) m_cursorKey = m_highKey - row;
    viewport()->update();
    askRowAt(tick);
}

// The one way the keys move the cursor: both parts are held within the picture, the view follows,
// and the place is told. A click sets the cursor directly, as its place is already in view.
void PianoRoll::moveCursor(double tick, int key) {
    m_cursorTick = std::clamp(tick, 0.0, span());
    m_cursorKey = std::clamp(key, m_lowKey, m_highKey);
    ensureTickVisible(m_cursorTick);
    viewport()->update();
    showCursorText();
}

void PianoRoll::showCursorText() {
    const QRect key = keyRect(m_cursorKey);
    // Past this point m_picture is set, which placeText relies on, because message() is not empty
    // without one.
    if (key.isEmpty() || !message().isEmpty()) return;
    const int x = xOfTick(m_cursorTick);
    const std::optional<std::size_t> note = noteAt(x - notesRect().left(), m_cursorKey);
    const QString text = note ? noteText(*note) : placeText(static_cast<std::uint32_t>(m_cursorTick));
    // Set even where no tooltip is shown, so a screen reader can tell the place as well as a note.
    setAccessibleDescription(text);
    if (note)
        QToolTip::showText(viewport()->mapToGlobal(QPoint(x, key.bottom())), text, viewport());
    else
        QToolTip::hideText();
}

void PianoRoll::keyPressEvent(QKeyEvent* event) {
    if (IsContextMenuKey(*event)) {
        const QRect key = keyRect(m_cursorKey);
        // The menu opens at the cursor, held to the viewport's width because the cursor may have
        // been scrolled out of sight.
        const QPoint at(std::clamp(xOfTick(m_cursorTick), 0, viewport()->width() - 1),
                        key.isEmpty() ? notesRect().top() : key.center().y());
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
        contextMenuEvent(&menu);
        return;
    }
    // Keys of the number pad carry a modifier of their own; without taking it off, the exact
    // comparisons with Ctrl below could fail.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // The arrows move by pixels, not ticks, so a step looks the same at any zoom: at 5 ticks a
    // pixel it is 40 ticks, or 5 with Shift.
    const double column = m_tpp;
    const int width = std::max(1, notesRect().width());
    switch (event->key()) {
        case Qt::Key_Left:
            moveCursor(m_cursorTick - (mods & Qt::ShiftModifier ? 1 : 8) * column, m_cursorKey);
            break;
        case Qt::Key_Right:
            moveCursor(m_cursorTick + (mods & Qt::ShiftModifier ? 1 : 8) * column, m_cursorKey);
            break;
        case Qt::Key_Up:
            moveCursor(m_cursorTick, m_cursorKey + 1);
            break;
        case Qt::Key_Down:
            moveCursor(m_cursorTick, m_cursorKey - 1);
            break;
        case Qt::Key_PageUp:
            moveCursor(m_cursorTick - width * column, m_cursorKey);
            break;
        case Qt::Key_PageDown:
            moveCursor(m_cursorTick + width * column, m_cursorKey);
            break;
        case Qt::Key_Home:
            moveCursor(0, m_cursorKey);
            break;
        case Qt::Key_End:
            moveCursor(span(), m_cursorKey);
            break;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoomIn();
            break;
        case Qt::Key_Minus:
            zoomOut();
            break;
        case Qt::Key_0:
            zoomToFit();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            askRowAt(m_cursorTick);
            break;
        case Qt::Key_C:
            if (mods == Qt::ControlModifier) {
                copyPicture();
                break;
            }
            QAbstractScrollArea::keyPressEvent(event);
            return;
        case Qt::Key_S:
            if (mods == Qt::ControlModifier) {
                // With nothing to save the key is still accepted below, so it does not go on to a
                // parent widget.
                if (m_picture && message().isEmpty()) saveWithDialog();
                break;
            }
            [[fallthrough]];
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    event->accept();
}

void PianoRoll::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    fillMenu(menu);
    menu.exec(event->globalPos());
}

void PianoRoll::fillMenu(QMenu& menu) {
    const bool shown = m_picture && message().isEmpty();
    const auto add = [&](const char16_t* text, QKeySequence key, auto&& slot) {
        QAction* action = menu.addAction(QString::fromUtf16(text), this, slot);
        action->setShortcut(key);
        // The shortcuts are there to be read in the menu. The actions live only as long as the
        // menu does, and keyPressEvent answers the keys themselves.
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setEnabled(shown);
        return action;
    };
    add(u"拡大(&I)", QKeySequence(Qt::Key_Plus), [this] { zoomIn(); });
    add(u"縮小(&O)", QKeySequence(Qt::Key_Minus), [this] { zoomOut(); });
    add(u"全体を表示(&F)", QKeySequence(Qt::Key_0), [this] { zoomToFit(); });
    menu.addSeparator();
    // Owned by the menu and exclusive by default, so checking one of the two colourings unchecks
    // the other.
    auto* group = new QActionGroup(&menu);
    QAction* byChannel =
        menu.addAction(QString::fromUtf16(u"チャンネルで色分け(&H)"), this, [this] { setColourBy(ColourBy::Channel); });
    QAction* byTrack =
        menu.addAction(QString::fromUtf16(u"トラックで色分け(&T)"), this, [this] { setColourBy(ColourBy::Track); });
    for (QAction* action : {byChannel, byTrack}) {
        action->setCheckable(true);
        group->addAction(action);
    }
    // Checking an action from code does not trigger it, so setColourBy is not called while the
    // menu is being filled.
    byChannel->setChecked(m_colourBy == ColourBy::Channel);
    byTrack->setChecked(m_colourBy == ColourBy::Track);
    byTrack->setEnabled(m_picture && m_picture->Tracks() > 1);
    menu.addSeparator();
    add(u"図をコピー(&C)", QKeySequence(Qt::CTRL | Qt::Key_C), [this] { copyPicture(); });
    add(u"PNGで保存(&S)...", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { saveWithDialog(); });
}

void PianoRoll::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        m_colours = roll::RollColours::Of(palette());
        // Part of the image's key: the colours themselves are not in it, so without the new number
        // the notes would keep the old ones.
        ++m_paletteSerial;
        viewport()->update();
    } else if (event->type() == QEvent::FontChange) {
        // The gutter and the ruler change size with the font and so does the notes' strip, so the
        // view has to be set again as after a resize.
        measureFont();
        setView(m_start, m_fit ? fitTicksPerPixel() : m_tpp);
    }
}

void PianoRoll::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The cursor and the frame are painted only with the focus, so gaining it, like losing it
    // below, needs a new paint.
    viewport()->update();
}

void PianoRoll::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// ---------------------------------------------------------------------------
// The picture as an image

QImage PianoRoll::pictureImage() {
    QImage image(viewport()->size(), QImage::Format_RGB32);
    if (image.isNull()) return image;
    // render runs paintEvent before it returns, and the flag makes it leave out the cursor and the
    // focus frame. The flag has to be cleared right after, or they would be missing on screen too.
    // The band and the current row stay in the image.
    m_asImage = true;
    viewport()->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    m_asImage = false;
    return image;
}

void PianoRoll::copyPicture() {
    if (!m_picture) return;
    QApplication::clipboard()->setImage(pictureImage());
}

bool PianoRoll::savePicture(const QString& path, QString* error) {
    const QImage image = pictureImage();
    // QSaveFile writes beside the target and replaces it only in commit, so a failed save leaves a
    // file already there as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    if (!image.save(&file, "PNG")) {
        // Gives up the part written so far; the target is not touched.
        file.cancelWriting();
        if (error) *error = file.errorString().isEmpty() ? QString::fromUtf16(u"PNGに書けません") : file.errorString();
        return false;
    }
    // Some errors of writing show only here, so the save counts as done only once commit succeeds.
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

void PianoRoll::saveWithDialog() {
    const QString suggested = QString::fromUtf16(u"pianoroll.png");
    // When set, m_askPath stands in for the file dialog and m_tell for the warning box, so that
    // saving can run without either.
    QString path = m_askPath ? m_askPath(suggested)
                             : QFileDialog::getSaveFileName(this, QString::fromUtf16(u"PNGで保存"), suggested,
                                                            QString::fromUtf16(u"PNG (*.png)"));
    // An empty path means that no file was chosen: nothing is saved and nothing is reported.
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
    QString error;
    if (savePicture(path, &error)) return;
    if (m_tell)
        m_tell(path, error);
    else
        QMessageBox::warning(this, QStringLiteral("Tarvok"),
                             QString::fromUtf16(u"図を保存できません: ") + path + u'\n' + error);
}

// Leaves 160 pixels for time and one pixel for each of the 128 keys, beside the gutter, the ruler,
// the scroll bar and the frame on both sides.
QSize PianoRoll::minimumSizeHint() const {
    const int bar = horizontalScrollBar()->sizeHint().height();
    return {gutterWidth() + 160 + 2 * frameWidth(), rulerHeight() + kLeastNotesHeight + bar + 2 * frameWidth()};
}

// Asks for 600 pixels in width, or more where the least width already needs it, and for 72 more in
// height than the least.
QSize PianoRoll::sizeHint() const {
    const QSize least = minimumSizeHint();
    return {std::max(least.width(), 600), least.height() + 72};
}
