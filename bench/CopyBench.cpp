// What copying a million selected rows costs: a ListStore filled with rows
// like a listing's (names in code page 932), shown in the list control's own
// view (ReportView) offscreen; Ctrl+A, then the copy, timed in its parts:
// making the text (ListModel::rowsText) and the whole command with the
// clipboard.  Then what a change of the reading of the file's texts costs
// (文字コード): the change itself (ListModel::setTextReading) and the paint
// of the list under the new reading.  With "texts", every fourth row is a
// lyric (UTF-8, Shift-JIS or Latin-1), and the copy is timed under each
// reading.  Medians of RUNS.
//
//   tarvok_bench_copy [ROWS] [RUNS] [texts]

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/text/Cp932.h"
#include "platform/eventlist/ListModel.h"
#include "rows/ListStore.h"
#include "platform/eventlist/ReportView.h"

namespace {

void fill(ListStore& store, int rows, bool texts) {
    store.setColumnCount(4);
    // The names as a listing has them: half-width katakana, two bytes' worth
    // of non-ASCII in every row, so the conversion does real work.
    const std::string noteOn = UnicodeToCp932(QString::fromUtf8("9nntve:ﾉｰﾄon"));
    const std::string control = UnicodeToCp932(QString::fromUtf8("Bncodt:ｺﾝﾄﾛｰﾙﾁｪﾝｼﾞ"));
    const std::string lyric = UnicodeToCp932(QString::fromUtf8("FF05LnTx:歌詞"));
    const std::string lyrics[] = {"\xe2\x80\x9c" "Caf\xc3\xa9\xe2\x80\x9d \xe6\x97\xa5\xe6\x9c\xac",
                                  UnicodeToCp932(QString::fromUtf8("歌詞の一行")), "Se\xf1or"};
    char pos[24], delta[16], value[16];
    for (int r = 0; r < rows; ++r) {
        std::snprintf(pos, sizeof pos, "%d,%d", r / 6 + 1, (r % 4) * 48);
        std::snprintf(delta, sizeof delta, "%d", (r * 37) % 480);
        std::snprintf(value, sizeof value, "9%X%02X%02X", r % 16, (r * 7) % 128, (r * 13) % 128);
        if (texts && r % 4 == 0)
            store.appendRow({pos, delta, lyric, lyrics[r / 4 % 3]});
        else
            store.appendRow({pos, delta, r % 5 ? noteOn : control, value});
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const bool texts = argc > 3 && std::strcmp(argv[3], "texts") == 0;
    ListStore store;
    fill(store, rows, texts);
    ReportView view;
    auto* model = new ListModel(store, &view);
    for (int c = 0; c < 4; ++c) model->insertColumn(c, {QString::number(c), Qt::AlignLeft, 100});
    view.setModel(model);
    view.resize(600, 400);
    view.show();
    model->flush();
    QCoreApplication::processEvents();

    std::vector<double> selectMs, textMs, copyMs, cellsMs, cellsCopyMs;
    qsizetype chars = 0, cellChars = 0;
    for (int run = 0; run < runs; ++run) {
        view.clearSelection();
        QElapsedTimer t;
        t.start();
        view.selectAll();
        const auto ranges = view.selectedRowRanges();
        selectMs.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        chars = model->rowsText(ranges).size();
        textMs.push_back(t.nsecsElapsed() / 1e6);
        QApplication::clipboard()->clear();
        t.restart();
        view.copySelection(ReportView::CopyAs::SavedLines);
        copyMs.push_back(t.nsecsElapsed() / 1e6);
        // Ctrl+C: the cells of the columns shown, separated by tabs.
        t.restart();
        cellChars = model->rowsCells(ranges, view.shownColumns()).size();
        cellsMs.push_back(t.nsecsElapsed() / 1e6);
        QApplication::clipboard()->clear();
        t.restart();
        view.copySelection(ReportView::CopyAs::ShownCells);
        cellsCopyMs.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("%d rows, %lld characters: select all %.2f ms, text %.1f ms (%.0f ns/row), copy with clipboard %.1f ms"
                " (Ctrl+Shift+C, the saved file's lines)\n",
                rows, static_cast<long long>(chars), median(selectMs), median(textMs), median(textMs) * 1e6 / rows,
                median(copyMs));
    std::printf("%d rows, %lld characters: the view's cells %.1f ms (%.0f ns/row), copy with clipboard %.1f ms (Ctrl+C)\n",
                rows, static_cast<long long>(cellChars), median(cellsMs), median(cellsMs) * 1e6 / rows,
                median(cellsCopyMs));

    // The reading changed from the menu, and the list painted under it.
    using encoding::Reading;
    const std::pair<Reading, const char*> readings[] = {
        {Reading::Utf8, "UTF-8"}, {Reading::Latin1, "Latin-1"}, {Reading::Auto, "auto"}, {Reading::Cp932, "Shift-JIS"}};
    std::vector<double> changeMs, paintMs;
    for (int run = 0; run < runs; ++run) {
        for (const auto& [reading, name] : readings) {
            QElapsedTimer t;
            t.start();
            model->setTextReading(reading);
            changeMs.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            view.viewport()->repaint();
            paintMs.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    std::printf("change of reading %.3f ms, then the list's paint %.2f ms (%d rows in view)\n", median(changeMs),
                median(paintMs), view.viewport()->height() / view.rowHeight());
    if (texts) {
        view.selectAll();
        const auto ranges = view.selectedRowRanges();
        for (const auto& [reading, name] : readings) {
            model->setTextReading(reading);
            std::vector<double> ms;
            for (int run = 0; run < runs; ++run) {
                QElapsedTimer t;
                t.start();
                chars = model->rowsText(ranges).size();
                ms.push_back(t.nsecsElapsed() / 1e6);
            }
            std::printf("texts read as %s: text %.1f ms (%.0f ns/row), %lld characters\n", name, median(ms),
                        median(ms) * 1e6 / rows, static_cast<long long>(chars));
        }
    }
    return 0;
}
