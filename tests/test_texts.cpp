// The file's own texts as they were written: each reading of the event
// list's 文字コード through the list's model (shown text, tooltip, copy) on
// valid, invalid, cut-short and mixed texts; a track with the texts users
// meet (UTF-8 Japanese, UTF-8 accents and quotes, Latin-1, Shift-JIS and
// broken ones) shown, copied, found and saved under each reading chosen in
// the menu; the glyph runs under every reading, pixel for pixel against the
// delegate; the copy beside the UTF-8 save's lines; and the default reading
// against the system's converter over the shared corpus.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <chrono>
#include <functional>
#include <iconv.h>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/TarvokApp.h"
#include "app/TarvokDlg.h"
#include "listing/TrackPages.h"
#include "platform/eventlist/ListModel.h"
#include "platform/eventlist/ReportView.h"
#include "hooks/Seams.h"
#include "platform/text/Cp932.h"
#include "rows/ListStore.h"
#include "rows/ShownLine.h"
#include "tests/ReadingNames.h"
#include "tests/TestSupport.h"
#include "tests/WindowControls.h"
#include "tests/TrackFixtures.h"

using encoding::Reading;
using hooks::testing::AnswerFileDialog;
using test::Hex;
using test::Sjis;

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString U(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

using test::NameOf;

constexpr Reading kReadings[] = {Reading::Cp932, Reading::Utf8, Reading::Latin1, Reading::Auto};

// A list model over rows of four cells, as the window's list has them.
struct Rows {
    Rows() {
        store.setColumnCount(4);
        for (int c = 0; c < 4; ++c) model.insertColumn(c, {QString::number(c), Qt::AlignLeft, 80});
    }
    int add(std::string_view name, std::string_view value) {
        store.appendRow({"1,0", "0", name, value});
        model.flush();
        return store.rowCount() - 1;
    }
    // The row as the list shows it, its cells joined as a saved line is.
    QString shownLine(int row) const {
        QStringList cells;
        for (int c = 0; c < 4; ++c) cells << model.shownText(row, c);
        return cells.join(QStringLiteral("  ")) + '\n';
    }
    // The row's line as the UTF-8 save writes it (line feeds alone).
    QString savedUtf8Line(int row, Reading texts) const {
        std::string line;
        rows::AppendShownLine(line, [this, row](int column) { return store.cell(row, column); }, texts, "\n");
        return U(line);
    }

    ListStore store;
    ListModel model{store};
};

// --- Each reading through the model --------------------------------------

TEST(TextReadings, TheListShowsTipsAndCopiesEachTextAsItsReadingReadsItAndMarksWhatItCant) {
    using namespace std::string_view_literals;
    struct Case {
        Reading reading;
        std::string_view bytes;
        const char* shown;  // UTF-8
    };
    const std::string nihongoTestUtf8 = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88";
    const Case cases[] = {
        // Shift-JIS, the default: what the list showed before, but no byte lost.
        {Reading::Cp932, "\x93\xfa\x96\x7b\x8c\xea", "日本語"},
        {Reading::Cp932, "\xc3\xbd\xc4 ok", "ﾃｽﾄ ok"},
        {Reading::Cp932, "ab\x82", "ab‹82›"},                       // a lead byte at the end
        {Reading::Cp932, "\x82 x", "‹82› x"},                       // ... before a byte that ends none
        {Reading::Cp932, "a\0b"sv, "a‹00›b"},                        // NUL inside
        {Reading::Cp932, nihongoTestUtf8, "譌･譛ｬ隱槭ユ繧ｹ繝‹88›"},  // UTF-8 read as Shift-JIS
        {Reading::Cp932, "Se\xf1or", "Se‹F1›or"},                    // the user-defined area
        {Reading::Cp932, "\x80\xa0\xfd\xfe\xff", "‹80›‹A0›‹FD›‹FE›‹FF›"},
        // UTF-8.
        {Reading::Utf8, nihongoTestUtf8, "日本語テスト"},
        {Reading::Utf8, "Caf\xc3\xa9", "Café"},
        {Reading::Utf8, "\xe2\x80\x9cquotes\xe2\x80\x9d", "“quotes”"},
        {Reading::Utf8, "\xf0\x9f\x8e\xb5 x", "🎵 x"},                // beyond the Basic Multilingual Plane
        {Reading::Utf8, "\xe3\x83x", "‹E3›‹83›x"},                  // a sequence cut short ...
        {Reading::Utf8, "end \xe2\x80", "end ‹E2›‹80›"},            // ... and by the end
        {Reading::Utf8, "\x83\x65\x83\x58", "‹83›e‹83›X"},          // lone continuation bytes (Shift-JIS テス)
        {Reading::Utf8, "o\0k"sv, "o‹00›k"},
        {Reading::Utf8, "Se\xf1or", "Se‹F1›or"},
        // Latin-1, Windows-1252 above 0x7F.
        {Reading::Latin1, "Se\xf1or", "Señor"},
        {Reading::Latin1, "\x93quotes\x94 \x80 \x85", "“quotes” € …"},
        {Reading::Latin1, "\x81\x8d\x8f\x90\x9d", "‹81›‹8D›‹8F›‹90›‹9D›"},  // none in Windows-1252
        {Reading::Latin1, "Caf\xc3\xa9", "CafÃ©"},
        {Reading::Latin1, "a\0"sv, "a‹00›"},
        // Automatic, each text by its bytes.
        {Reading::Auto, nihongoTestUtf8, "日本語テスト"},
        {Reading::Auto, "Caf\xc3\xa9", "Café"},
        {Reading::Auto, "\xe2\x80\x9cquotes\xe2\x80\x9d", "“quotes”"},
        {Reading::Auto, "Se\xf1or", "Señor"},
        {Reading::Auto, "\x93\xfa\x96\x7b\x8c\xea", "日本語"},
        {Reading::Auto, "Caf\xe9", "Café"},
        {Reading::Auto, "x\0\xc3\xa9"sv, "x‹00›é"},
        {Reading::Auto, "\x81 \x8d", "‹81› ‹8D›"},  // neither UTF-8 nor Shift-JIS: Latin-1, which has neither
    };
    Rows rows;
    const std::string lyric = Sjis("FF05LnTx:歌詞");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(NameOf(c.reading)) + " of " + testing::PrintToString(std::string(c.bytes)));
        rows.model.setTextReading(c.reading);
        const int r = rows.add(lyric, c.bytes);
        const QString shown = U(c.shown);
        EXPECT_EQ(rows.model.shownText(r, 3), shown);
        EXPECT_EQ(rows.model.index(r, 3).data().toString(), shown);
        EXPECT_TRUE(rows.model.index(r, 3).data(Qt::ToolTipRole).toString().contains(shown.toHtmlEscaped()));
        // The program's own name stays code page 932.
        EXPECT_EQ(rows.model.shownText(r, 2), U("FF05LnTx:歌詞"));
        // The copy is the row as the list shows it, and as the UTF-8 save writes it.
        EXPECT_EQ(rows.model.rowsText({{r, r}}), rows.shownLine(r));
        EXPECT_EQ(rows.model.rowsText({{r, r}}), rows.savedUtf8Line(r, c.reading));
    }
}

// Only the values of text events are the file's texts: every other cell
// is the program's, read as code page 932 whatever the choice.
TEST(TextReadings, OnlyTheValuesOfTheSevenTextEventsFollowTheChoice) {
    Rows rows;
    const std::string bytes = "\x82\xa0 Caf\xc3\xa9";  // あ in Shift-JIS, é in UTF-8
    const std::vector<std::pair<const char*, bool>> names = {
        {"FF01LnTx:ﾃｷｽﾄ", true},     {"FF02LnTx:著作権表示", true}, {"FF03LnTx:ｼｰｹﾝｽ名/ﾄﾗｯｸ名", true},
        {"FF04LnTx:楽器名", true},   {"FF05LnTx:歌詞", true},       {"FF06LnTx:ﾏｰｶｰ", true},
        {"FF07LnTx:ｷｭｰﾎﾟｲﾝﾄ", true}, {"FF7FLnDt:ｼｰｹﾝｻｰ固有", false}, {"Unknown Meta-Event", false},
        {"9nntve:ﾉｰﾄon", false},     {"F0/F7LnDt:ｲｸｽｸﾙｰｼﾌﾞ", false},
    };
    for (const auto& [name, text] : names) rows.add(Sjis(name), bytes);
    const QString asCp932 = U("‹82›‹A0› Cafﾃｩ").replace(U("‹82›‹A0›"), U("あ"));
    for (const Reading reading : kReadings) {
        rows.model.setTextReading(reading);
        for (int r = 0; r < static_cast<int>(names.size()); ++r) {
            SCOPED_TRACE(std::string(NameOf(reading)) + ", " + names[static_cast<size_t>(r)].first);
            const QString expected = names[static_cast<size_t>(r)].second && reading != Reading::Cp932
                                         ? U(encoding::ToUtf8(bytes, reading))
                                         : asCp932;
            EXPECT_EQ(rows.model.shownText(r, 3), expected);
            EXPECT_EQ(rows.model.shownText(r, 2), U(names[static_cast<size_t>(r)].first));
        }
        EXPECT_EQ(rows.model.rowsText({{0, rows.store.rowCount() - 1}}),
                  [&] {
                      QString all;
                      for (int r = 0; r < rows.store.rowCount(); ++r) all += rows.shownLine(r);
                      return all;
                  }());
    }
    EXPECT_EQ(U(encoding::ToUtf8(bytes, Reading::Utf8)), U("‹82›‹A0› Café"));
}

// The copy of many rows, of every kind of text under every reading, is the
// rows as the list shows them, one by one, and the lines the UTF-8 save
// writes (rows::AppendShownLine, with line feeds alone); the copy of the
// view is the shown cells separated by tabs, a cell with a tab, a line
// break or a leading quote quoted as spreadsheets read it.
TEST(TextReadings, TheCopyOfManyRowsIsWhatTheListShowsAndWhatTheUtf8SaveWrites) {
    std::mt19937 random(22);
    const std::vector<std::string> names = {Sjis("FF05LnTx:歌詞"), Sjis("FF01LnTx:ﾃｷｽﾄ"), Sjis("9nntve:ﾉｰﾄon"),
                                            Sjis("FF7FLnDt:ｼｰｹﾝｻｰ固有"), "FF03"};
    const std::vector<std::string> pieces = {"a",        "~",        "\\",       " ",          "\n",      std::string(1, '\0'),
                                             "\x82\xa0", "\xb1",     "\xc3\xa9", "\xe3\x81\x82", "\xe2\x80\x9c", "\xf1",
                                             "\x80",     "\x9d",     "\xff",     "\xf0\x9f\x8e\xb5", "\xe3", "\x8d",
                                             "\t",       "\"",       "\r"};
    Rows rows;
    for (int i = 0; i < 3000; ++i) {
        std::string value;
        for (int n = static_cast<int>(random() % 10); n > 0; --n) value += pieces[random() % pieces.size()];
        rows.add(names[random() % names.size()], value);
    }
    const int count = rows.store.rowCount();
    for (const Reading reading : kReadings) {
        SCOPED_TRACE(NameOf(reading));
        rows.model.setTextReading(reading);
        QString shown, saved;
        for (int r = 0; r < count; ++r) {
            shown += rows.shownLine(r);
            saved += rows.savedUtf8Line(r, reading);
        }
        const QString copied = rows.model.rowsText({{0, count - 1}});
        EXPECT_EQ(copied, shown);
        EXPECT_EQ(copied, saved);
        // The view's copy: its columns in any order, each cell whole.
        QString cells;
        for (int r = 0; r < count; ++r) {
            QStringList line;
            for (const int c : {3, 0, 2}) {
                QString cell = rows.model.shownText(r, c);
                if (cell.startsWith('"') || cell.contains('\t') || cell.contains('\n') || cell.contains('\r'))
                    cell = '"' + cell.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + '"';
                line << cell;
            }
            cells += line.join('\t') + '\n';
        }
        EXPECT_EQ(rows.model.rowsCells({{0, count - 1}}, {3, 0, 2}), cells);
        // Pieces of the selection copy the same lines.
        EXPECT_EQ(rows.model.rowsText({{5, 9}, {100, 100}}),
                  rows.shownLine(5) + rows.shownLine(6) + rows.shownLine(7) + rows.shownLine(8) + rows.shownLine(9) +
                      rows.shownLine(100));
    }
}

// --- The texts of a track in the window ----------------------------------

class Texts : public ::testing::Test {
protected:
    Texts() {
        hooks::testing::UseSeams();
        app.m_pMainWnd = &dlg;
    }
    ~Texts() override {
        app.m_pMainWnd = nullptr;
        QApplication::clipboard()->clear();
    }

    QWidget* host() { return dlg.GetSafeWidget(); }
    ReportView* view() { return qobject_cast<ReportView*>(dlg.ControlWidget(IDC_EVENTS)); }
    ListModel* model() { return qobject_cast<ListModel*>(view()->model()); }
    void listTrack(const std::vector<BYTE>& track) {
        ASSERT_TRUE(test::Activate(host()));
        AnswerFileDialog(dir.write("song.mid", test::Smf(0, 480, {track})));
        dlg.OnBrowse();
        dlg.OnAnalyze();
    }
    QStringList column(int c) {
        QStringList cells;
        for (int r = 0; r < view()->model()->rowCount(); ++r) cells << view()->model()->index(r, c).data().toString();
        return cells;
    }
    // Opens the list's menu with the menu key and picks 文字コード (E), then
    // the item with the key given; the items of the submenu, as shown.
    QStringList chooseReading(Qt::Key key) {
        QStringList items;
        int menus = 0;
        // The list's menu gets E, which opens the submenu of readings; the
        // submenu the key given.  A menu that stays open is closed with Esc.
        test::ModalAnswers answers([&](QWidget* window) {
            auto* menu = qobject_cast<QMenu*>(window);
            if (!menu) return false;
            if (menus++ == 0) {
                QTest::keyClick(menu, Qt::Key_E);
            } else {
                for (QAction* a : menu->actions())
                    items << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
                QTest::keyClick(menu, key);
            }
            if (menu->isVisible() && QApplication::activePopupWidget() == menu) QTest::keyClick(menu, Qt::Key_Escape);
            return true;
        });
        QTest::keyClick(view(), Qt::Key_Menu);
        EXPECT_EQ(menus, 2) << "the list's menu and its readings";
        return items;
    }
    // The saved file's lines of every row (Ctrl+Shift+C).
    QString copyAll() {
        QTest::keyClick(view(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        return QApplication::clipboard()->text();
    }
    // Saved as the given file type of the save dialog (1: Shift-JIS, 2: UTF-8).
    std::vector<BYTE> save(const std::string& name, int fileType = 1) {
        const std::string path = (dir.path() / name).string();
        AnswerFileDialog(path, fileType);
        dlg.OnSaveResult();
        return test::ReadFile(path);
    }

    test::TempDir dir;
    CTarvokApp app;
    CTarvokDlg dlg;
};

// One text of each kind users meet, and one of each broken kind.
std::vector<BYTE> TextsTrack() {
    return Hex(R"(00 FF 03 12 E6 97 A5 E6 9C AC E8 AA 9E E3 83 86 E3 82 B9 E3 83 88   # UTF-8 日本語テスト
                  00 FF 01 05 43 61 66 C3 A9                  # UTF-8 Café
                  00 FF 05 0C E2 80 9C 71 75 6F 74 65 73 E2 80 9D   # UTF-8 “quotes”
                  00 FF 05 05 53 65 F1 6F 72                  # Latin-1 Señor
                  00 FF 06 06 93 FA 96 7B 8C EA               # Shift-JIS 日本語
                  00 FF 01 03 41 42 82                        # a Shift-JIS lead byte at the end
                  00 FF 07 04 E3 83 20 41                     # a UTF-8 sequence cut short
                  00 FF 04 04 83 65 83 58                     # lone continuation bytes (Shift-JIS テス)
                  00 FF 01 05 6E 75 00 6C 6C                  # NUL inside: the text ends there
                  00 90 3C 64                                 # note on
                  00 FF 2F 00)");
}

TEST_F(Texts, EachReadingChosenInTheMenuShowsCopiesAndFindsTheTextsAsWrittenAndKeepsTheSavedBytes) {
    struct Choice {
        Reading reading;
        Qt::Key key;
        std::vector<const char*> values;  // rows 0 to 8, the texts
        QList<int> marked;
    };
    const std::vector<Choice> choices = {
        {Reading::Utf8, Qt::Key_U,
         {"日本語テスト", "Café", "“quotes”", "Se‹F1›or", "‹93›‹FA›‹96›{‹8C›‹EA›", "AB‹82›", "‹E3›‹83› A",
          "‹83›e‹83›X", "nu"},
         {3, 4, 5, 6, 7}},
        {Reading::Latin1, Qt::Key_L,
         {"æ—¥æœ¬èªžãƒ†ã‚¹ãƒˆ", "CafÃ©", "â€œquotesâ€‹9D›", "Señor", "“ú–{Œê", "AB‚", "ãƒ A", "ƒeƒX", "nu"},
         {2}},
        // The file's texts weigh Latin-1 (Señor, AB‚ against 日本語, テス, and
        // ICU for the rest), valid UTF-8 stays UTF-8: a file of every kind
        // reads its Shift-JIS texts as Latin-1.
        {Reading::AutoLatin1, Qt::Key_A,
         {"日本語テスト", "Café", "“quotes”", "Señor", "“ú–{Œê", "AB‚", "ãƒ A", "ƒeƒX", "nu"},
         {}},
        {Reading::Cp932, Qt::Key_S,
         {"譌･譛ｬ隱槭ユ繧ｹ繝‹88›", "Cafﾃｩ", "窶徠uotes窶‹9D›", "Se‹F1›or", "日本語", "AB‹82›", "繝 A", "テス",
          "nu"},
         {0, 2, 3, 5}},
    };
    test::WithWindow(dlg, [&] {
        listTrack(TextsTrack());
        ListModel* list = model();
        ASSERT_NE(list, nullptr);
        const QStringList names = column(2);
        const std::vector<BYTE> savedAsListed = save("default.txt");
        EXPECT_EQ(test::EventList(dlg).TextReading(), Reading::Cp932);

        QSignalSpy resets(list, &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy inserted(list, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(list, &QAbstractItemModel::dataChanged);
        Reading before = Reading::Cp932;
        for (const Choice& choice : choices) {
            SCOPED_TRACE(NameOf(choice.reading));
            QCoreApplication::processEvents();
            const QImage shownBefore = view()->viewport()->grab().toImage();
            changed.clear();
            // The four radio items, the one in use checked.
            // 自動 says what it found for the file.
            QStringList items = {U("Shift-JIS(&S)"), U("UTF-8(&U)"), U("Latin-1(&L)"), U("自動 (Latin-1)(&A)")};
            items[encoding::IsAuto(before) ? 3 : static_cast<int>(before)] += QStringLiteral(" *");
            EXPECT_EQ(chooseReading(choice.key), items);
            before = choice.reading;
            EXPECT_EQ(list->textReading(), choice.reading);
            EXPECT_EQ(test::EventList(dlg).TextReading(), choice.reading);
            // Told in one notice, the rows as they were: no listing again.
            EXPECT_EQ(changed.size(), 1);
            EXPECT_EQ(resets.size(), 0);
            EXPECT_EQ(inserted.size(), 0);
            QCoreApplication::processEvents();
            EXPECT_NE(view()->viewport()->grab().toImage(), shownBefore) << "the list shows the new reading";

            // Shown, as the values; the names stay as the program has them.
            QStringList values;
            for (const char* v : choice.values) values << U(v);
            values << QStringLiteral("903C64") << QStringLiteral("FF2F00");
            EXPECT_EQ(column(3), values);
            EXPECT_EQ(column(2), names);
            // Copied: exactly what the list shows.
            QString lines;
            for (int r = 0; r < values.size(); ++r) {
                QStringList cells;
                for (int c = 0; c < 4; ++c) cells << view()->model()->index(r, c).data().toString();
                lines += cells.join(QStringLiteral("  ")) + '\n';
            }
            EXPECT_EQ(copyAll(), lines);
            // Found: a search reads the cells as the list shows them, so the
            // texts as written are found under the readings that read them.
            for (int r = 0; r < values.size(); ++r) EXPECT_EQ(list->shownText(r, 3), values[r]);
            const auto rowsWith = [&](const char* text) {
                QList<int> found;
                for (int row = 0; row < list->rowCount(); ++row)
                    if (list->shownText(row, 3).contains(U(text))) found << row;
                return found;
            };
            const bool utf8 = choice.reading == Reading::Utf8 || encoding::IsAuto(choice.reading);
            const bool latin1 = choice.reading == Reading::Latin1 || encoding::IsAuto(choice.reading);
            EXPECT_EQ(rowsWith("日本語テスト"), utf8 ? QList<int>{0} : QList<int>{});
            EXPECT_EQ(rowsWith("Café"), utf8 ? QList<int>{1} : QList<int>{});
            EXPECT_EQ(rowsWith("“quotes”"), utf8 ? QList<int>{2} : QList<int>{});
            EXPECT_EQ(rowsWith("Señor"), latin1 ? QList<int>{3} : QList<int>{});
            EXPECT_EQ(rowsWith("‹"), choice.marked);  // the rows with bytes the reading can't place
            // Saved: the cells' bytes, whatever the choice; as UTF-8, the
            // lines the list shows, each ended by CR LF.
            EXPECT_EQ(save("as-read.txt"), savedAsListed);
            const std::vector<BYTE> savedUtf8 = save("as-shown.txt", 2);
            QString shownLines = lines;
            shownLines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(savedUtf8.data()), static_cast<qsizetype>(savedUtf8.size())),
                      shownLines);
        }
        // The choice outlasts a listing.
        dlg.OnAnalyze();
        EXPECT_EQ(list->textReading(), Reading::Cp932);
        chooseReading(Qt::Key_U);
        dlg.OnAnalyze();
        EXPECT_EQ(model()->textReading(), Reading::Utf8);
        EXPECT_EQ(model()->shownText(1, 3), U("Café"));
    });
}

// Cells drawn as glyph runs look as the delegate draws them under every
// reading, with texts of every script and broken bytes: random texts,
// at many widths, with the delegate drawing what glyph runs leave to it.
TEST_F(Texts, CellsDrawnAsGlyphRunsUnderEveryReadingLookAsTheDelegateDrawsThem) {
    // Characters the glyph runs draw, and some they leave to the delegate:
    // other scripts, a combining accent, an emoji, a no-break space, a
    // joiner, a line separator, a private one.
    const std::vector<std::string> characters = {
        "é", "ñ", "ü", "ß", "Æ", "ø", "À", "Ç", "¡", "¿", "©", "°", "±", "µ", "×", "“", "”", "‘", "’", "–", "—",
        "…", "€", "™", "•", "α", "Ω", "Ж", "ы", "あ", "ア", "日", "本", "漢", "ｱ", "ﾞ", "Ａ", "１", "　", "①",
        "ب", "ש", "한", "Ա", "e\xcc\x81", "\xf0\x9f\x8e\xb5", "\xc2\xa0", "\xe2\x80\x8d", "\xe2\x80\xa8", "\xee\x80\x80"};
    constexpr int kRuns = 40;  // characters[0..39] go the glyph runs' way
    std::mt19937 random(2022);
    const auto pick = [&](int from, int to) { return from + static_cast<int>(random() % static_cast<unsigned>(to - from + 1)); };
    std::vector<BYTE> track;
    const auto text = [&](const std::string& t) {
        track.insert(track.end(), {0x00, 0xFF, static_cast<BYTE>(pick(1, 7)), static_cast<BYTE>(t.size())});
        track.insert(track.end(), t.begin(), t.end());
    };
    // Rows 0 to 29: UTF-8 texts of the characters the glyph runs draw;
    // rows 30 to 59: Latin-1 letters and signs.
    for (int row = 0; row < 30; ++row) {
        std::string t;
        for (int i = pick(1, 20); i > 0; --i) t += pick(0, 2) ? characters[static_cast<size_t>(pick(0, kRuns - 1))] : std::string(1, static_cast<char>(pick(0x21, 0x7E)));
        text(t);
    }
    for (int row = 0; row < 30; ++row) {
        std::string t;
        for (int i = pick(1, 30); i > 0; --i) t += static_cast<char>(pick(0, 1) ? pick(0xA1, 0xFF) : pick(0x21, 0x7E));
        text(t);
    }
    // Then random texts of everything, and bytes few readings place.
    for (int row = 0; row < 200; ++row) {
        std::string t;
        const int length = pick(1, 30);
        for (int i = 0; i < length && t.size() < 100; ++i) {
            const int kind = pick(0, 19);
            if (kind < 8) t += static_cast<char>(pick(0x20, 0x7E));
            else if (kind < 14) t += characters[static_cast<size_t>(pick(0, kRuns - 1))];
            else if (kind < 16) t += characters[static_cast<size_t>(pick(kRuns, 49))];
            else if (kind < 18) t += static_cast<char>(pick(0xA0, 0xFF));
            else t += Sjis(pick(0, 1) ? "日本語" : "ｶﾀｶﾅ");
            if (pick(0, 40) == 0) t += static_cast<char>(pick(0x80, 0x9F));
        }
        text(t);
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    test::WithWindow(dlg, [&] {
        listTrack(track);
        ReportView* v = view();
        ListModel* list = model();
        const auto both = [&](const std::string& where, bool mostlyRuns) {
            SCOPED_TRACE(where);
            v->setGlyphRuns(false);
            const size_t before = list->dataRequests();
            const QImage delegate = v->viewport()->grab().toImage();
            const size_t delegateCells = list->dataRequests() - before;
            v->setGlyphRuns(true);
            const QImage runs = v->viewport()->grab().toImage();
            const size_t runCells = list->dataRequests() - before - delegateCells;
            ASSERT_EQ(delegate.size(), runs.size());
            // Most cells went the glyph runs' way, or at least some.
            EXPECT_LT(runCells * (mostlyRuns ? 4 : 1), delegateCells);
            int differing = 0;
            for (int y = 0; y < delegate.height(); ++y)
                for (int x = 0; x < delegate.width(); ++x)
                    if (delegate.pixel(x, y) != runs.pixel(x, y)) ++differing;
            EXPECT_EQ(differing, 0);
        };
        for (const Reading reading : kReadings) {
            list->setTextReading(reading);
            for (int at = 0; at < 260; at += 10) {
                v->verticalScrollBar()->setValue(at);
                const bool utf8 = reading == Reading::Utf8 || reading == Reading::Auto;
                const bool latin1 = reading == Reading::Latin1 || reading == Reading::Auto;
                const bool mostlyRuns = (at + v->height() / v->rowHeight() < 30 && utf8) || (at >= 30 && at < 45 && latin1);
                for (int width = 30; width < 330; width += at < 60 ? 7 : 41) {
                    v->horizontalHeader()->resizeSection(3, width);
                    both(std::string(NameOf(reading)) + " from row " + std::to_string(at) + ", " +
                             std::to_string(width) + " pixels",
                         mostlyRuns);
                }
            }
        }
    });
}

// The help page tells the choice, its keys and how each reading reads.
TEST(TextReadings, TheHelpPageTellsTheReadingsAndTheirKeys) {
    QFile file(QStringLiteral(TARVOK_BINARY_DIR "/app/tarvok.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    for (const char* text : {"文字コード(E)", "Shift-JIS(S)", "UTF-8(U)", "Latin-1(L)", "自動(A)", "‹F1›", "Windows-1252",
                             "F040〜F9FC", "id=\"texts\""})
        EXPECT_TRUE(html.contains(U(text))) << text;
    EXPECT_FALSE(html.contains(QStringLiteral("(&amp;"))) << "mnemonics are shown as the menu shows them";
}

// --- The default reading over the shared corpus ---------------------------

// How the list read code page 932 before the readings: the system's
// converter on each cell's bytes, a byte it can't place skipped as U+FFFD.
QString SystemCp932(std::string_view bytes) {
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    QString out;
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char16_t buf[256];
    while (inLeft > 0) {
        char* o = reinterpret_cast<char*>(buf);
        size_t outLeft = sizeof buf;
        const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
        out.append(reinterpret_cast<const QChar*>(buf), static_cast<qsizetype>((sizeof buf - outLeft) / sizeof(char16_t)));
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            out += QChar(0xFFFD);
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

// Where the system's converter placed every byte, the default reading
// shows what it showed: every cell of every track of every file of the
// shared corpus.  Its exceptions are the ones chosen: NUL and the
// user-defined area (private characters) show as markers.
TEST(TextReadings, TheDefaultShowsWhatTheSystemsConverterShowedWhereItPlacedEveryByte) {
    const auto corpus = test::CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no corpus of test files";
    if (SystemCp932("\x82\xa0") != U("あ")) GTEST_SKIP() << "no CP932 converter on this system";
    hooks::testing::UseSeams();
    long long cells = 0, nonAscii = 0, apart = 0;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (entry.path().extension() != ".mid") continue;
        CTarvokDlg dlg;
        dlg.OnInitDialog();  // the list's columns
        AnswerFileDialog(entry.path().string());
        dlg.OnBrowse();
        ++files;
        for (int track = 0; track < test::TrackList(dlg).GetCount(); ++track) {
            test::TrackList(dlg).SetCurSel(track);
            dlg.OnAnalyze();
            const ListStore& store = test::EventList(dlg).Store();
            ListModel model(store);
            for (int c = 0; c < 4; ++c) model.insertColumn(c, {QString::number(c), Qt::AlignLeft, 80});
            model.flush();
            for (int r = 0; r < store.rowCount(); ++r) {
                for (int c = 0; c < 4; ++c) {
                    const std::string_view bytes = store.cell(r, c);
                    ++cells;
                    const QString before = SystemCp932(bytes);
                    const bool placed = !before.contains(QChar(0xFFFD)) && !before.contains(QChar(0)) &&
                                        std::none_of(before.begin(), before.end(), [](QChar ch) {
                                            return ch.category() == QChar::Other_PrivateUse;
                                        });
                    if (!placed) {
                        ++apart;
                        continue;
                    }
                    nonAscii += std::any_of(bytes.begin(), bytes.end(), [](char b) { return b & 0x80; });
                    ASSERT_EQ(model.shownText(r, c), before) << entry.path().filename() << " track " << track + 1
                                                             << " row " << r << " column " << c;
                }
            }
        }
    }
    EXPECT_GT(files, 0);
    std::printf("%d files, %lld cells, %lld with bytes above 7F shown as before, %lld the converter did not place\n",
                files, cells, nonAscii, apart);
}

}  // namespace
