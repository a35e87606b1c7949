#pragma once
// A piano roll of a listing's notes, beside the list and in step with it.
//
// Time runs across, the whole listing at first; Ctrl+wheel and the keys +,
// - and 0 zoom (about the pointer, or the keyboard's place), the wheel and
// the scroll bar scroll when zoomed in.  Keys run up and down, fitted to the
// keys the notes use (an octave at least), each C named as the list's 内容
// column names it (60 as C4 or as C3).  Each note is a bar from its note-on
// to its note-off in its channel's colour (or its track's), its velocity as
// its shade; a note never closed is striped to its track's end and marked
// there with a triangle.  Along the top, the bar numbers over the bar lines
// and the tempo, time signature and key signature events.
//
// In step with the list: the rows in view are a band, the current row a
// line (setRowsInView, setCurrentRow); a click asks for the first row at or
// after the time clicked (rowAsked), as Enter does at the keyboard's place;
// the filter's hidden kinds and channels are hidden here too (setFilter).
// The pointer on a note, or the keyboard's place, tells its key, velocity,
// start, length and row.  The picture can be copied (Ctrl+C) and saved as
// PNG (Ctrl+S), also from its menu (the right button, Shift+F10, the menu
// key).
//
// The notes are drawn as cells a column of pixels wide (roll::Cells), made
// when the view changes and kept for the paints after; a paint that only
// moves the band, the line or the keyboard's place draws the kept cells
// (1.14 ms against 6.48 ms for a million notes, the whole track in a strip
// 1,880 pixels wide: bench/NOTES.md, "The piano roll").

#include <QAbstractScrollArea>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "roll/model/BarLines.h"
#include "roll/model/Cells.h"
#include "roll/model/ListRows.h"
#include "roll/model/Picture.h"
#include "roll/model/PictureJob.h"
#include "roll/view/RollColours.h"
#include "smf/EventClass.h"

class QMenu;

class PianoRoll : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ColourBy { Channel, Track };

    explicit PianoRoll(QWidget* parent = nullptr);
    ~PianoRoll() override;

    // The picture shown and the list's rows it stands for; null for none
    // (nothing listed).  The whole picture fits at first.
    void setPicture(std::shared_ptr<const roll::Picture> picture, std::shared_ptr<const roll::ListRows> rows);
    // Makes the picture off the window's thread (roll::PictureJob) and shows
    // it once made; until then the picture says it is being made.
    // pictureShown() says when it is there.
    void makePicture(roll::PictureJob::Make make, std::shared_ptr<const roll::ListRows> rows);
    const std::shared_ptr<const roll::Picture>& picture() const { return m_picture; }
    bool making() const { return m_job != nullptr; }

    // The list's rows in view, [first, last], and its current row (-1: none).
    void setRowsInView(int first, int last);
    void setCurrentRow(int row);
    // The ticks of the band and of the line, as set.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> band() const { return m_band; }
    std::optional<std::uint32_t> currentTick() const { return m_current; }
    void setFilter(const smf::RowFilter& filter);
    // The octave key 60 is named in (smf::kMiddleCOctave4 or 3).
    void setMiddleCOctave(int octave);
    void setColourBy(ColourBy by);
    ColourBy colourBy() const { return m_colourBy; }

    // Zoom, about a point of the notes' strip (its middle by default).
    void zoomIn();
    void zoomOut();
    void zoomToFit();
    // The tick at the left edge and the ticks a pixel.
    double startTick() const { return m_start; }
    double ticksPerPixel() const { return m_tpp; }
    void setView(double startTick, double ticksPerPixel);

    // Where things are, in the viewport's pixels: the notes' strip, the x of
    // a tick, the tick at an x, the rows of a key.
    QRect notesRect() const;
    int xOfTick(double tick) const;
    double tickAtX(double x) const;
    QRect keyRect(int key) const;  // empty for a key not shown
    int lowKey() const { return m_lowKey; }
    int highKey() const { return m_highKey; }

    // The picture as it is shown (the notes, the names and the marks), for
    // the clipboard and for a file.
    QImage pictureImage();
    void copyPicture();
    // Saves it as PNG at path, whole or not at all; false with the reason.
    bool savePicture(const QString& path, QString* error = nullptr);
    // Asks for a path and saves there (".png" added to a name without a
    // suffix); a failure is told.
    void saveWithDialog();
    // Who asks for the path to save to (Qt's file dialog unless set) and who
    // tells that a save to path failed, and why (a message box unless set).
    void setSavePathAsker(std::function<QString(const QString& suggested)> ask) { m_askPath = std::move(ask); }
    void setMessenger(std::function<void(const QString& path, const QString& reason)> tell) {
        m_tell = std::move(tell);
    }
    // A listing runs: with no picture, the picture says so.
    void setListing(bool running);

    // What the picture says about the note on top at a viewport point, or
    // its message when it has no notes; empty where there is nothing.
    QString textAt(const QPoint& point) const;
    // The message the picture shows in place of notes, or empty.
    QString message() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    // A click on the picture, or Enter, asks the list for this row: the
    // first at or after the time there.
    void rowAsked(int row);
    // A picture made by makePicture is shown.
    void pictureShown();

protected:
    bool viewportEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct ImageKey {
        const roll::Picture* picture = nullptr;
        roll::View view;
        roll::Shown shown;
        QSize size;
        int paletteSerial = 0;
        bool operator==(const ImageKey&) const = default;
    };
    // A mark along the top: a tempo, a time signature or a key signature.
    struct Mark {
        std::uint32_t tick;
        enum Kind { Tempo, Meter, Key } kind;
        int a, b;  // µs a quarter; numerator, denominator's power; sharps, minor
    };

    void showPicture(std::shared_ptr<const roll::Picture> picture);
    void fitKeys();
    double span() const;
    double fitTicksPerPixel() const;
    double leastTicksPerPixel() const;
    void zoomAbout(double factor, double x);
    void syncScrollBar();
    void ensureTickVisible(double tick);
    roll::View currentView() const;
    roll::Shown currentShown() const;
    // The rows' tops: row r (key highKey - r) from rowTop(r) to rowTop(r + 1).
    int rowTop(int row) const;
    int rowAtY(int y) const;
    void makeImage();
    void paintRuler(QPainter& p, const QRect& notes);
    void paintGutter(QPainter& p, const QRect& notes);
    void paintMarks(QPainter& p, const QRect& notes);
    // The note on top at a column and key (shown by the filter), if any.
    std::optional<std::size_t> noteAt(int x, int key) const;
    QString noteText(std::size_t note) const;
    QString marksTextAt(int x) const;
    QString placeText(std::uint32_t tick) const;
    void askRowAt(double tick);
    void moveCursor(double tick, int key);
    void showCursorText();
    void fillMenu(QMenu& menu);
    void measureFont();
    int gutterWidth() const { return m_gutterWidth; }
    int rulerHeight() const { return m_rulerHeight; }

    std::shared_ptr<const roll::Picture> m_picture;
    std::shared_ptr<const roll::ListRows> m_rows;
    std::unique_ptr<roll::PictureJob> m_job;
    unsigned m_jobSerial = 0;   // the job whose picture is awaited
    std::vector<Mark> m_marks;  // by tick
    int m_lowKey = 60, m_highKey = 71;
    double m_start = 0;
    double m_tpp = 1;
    bool m_fit = true;
    bool m_listing = false;
    bool m_syncing = false;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> m_band;  // ticks of the rows in view
    std::optional<std::uint32_t> m_current;                         // tick of the current row
    double m_cursorTick = 0;
    int m_cursorKey = 60;
    smf::RowFilter m_filter;
    int m_middleC = 4;
    ColourBy m_colourBy = ColourBy::Channel;

    roll::Cells m_cells;
    QImage m_image;
    ImageKey m_imageKey;
    roll::BarLines m_bars;  // the bar lines drawn
    roll::RollColours m_colours;
    int m_paletteSerial = 0;

    bool m_asImage = false;  // painting the picture as an image
    int m_gutterWidth = 0;   // the key names' strip
    int m_rulerHeight = 0;   // the bar numbers' and marks' strip

    std::function<QString(const QString&)> m_askPath;
    std::function<void(const QString&, const QString&)> m_tell;
};
