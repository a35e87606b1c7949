// What copying a million selected rows costs: a ListStore filled with rows
// like a listing's (names in code page 932), shown in the list control's own
// view (ReportView) offscreen; Ctrl+A, then the copy, timed in its parts:
// making the text (ListModel::rowsText) and the whole command with the
// clipboard.  Medians of RUNS.
//
//   tarvok_bench_copy [ROWS] [RUNS]

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text/Cp932.h"
#include "platform/eventlist/ListModel.h"
#include "rows/ListStore.h"
#include "platform/eventlist/ReportView.h"

namespace {

void fill(ListStore& store, int rows) {
    store.setColumnCount(4);
    // The names as a listing has them: half-width katakana, two bytes' worth
    // of non-ASCII in every row, so the conversion does real work.
    const std::string noteOn = UnicodeToCp932(QString::fromUtf8("9nntve:ﾉｰﾄon"));
    const std::string control = UnicodeToCp932(QString::fromUtf8("Bncodt:ｺﾝﾄﾛｰﾙﾁｪﾝｼﾞ"));
    char pos[24], delta[16], value[16];
    for (int r = 0; r < rows; ++r) {
        std::snprintf(pos, sizeof pos, "%d,%d", r / 6 + 1, (r % 4) * 48);
        std::snprintf(delta, sizeof delta, "%d", (r * 37) % 480);
        std::snprintf(value, sizeof value, "9%X%02X%02X", r % 16, (r * 7) % 128, (r * 13) % 128);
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
    ListStore store;
    fill(store, rows);
    ReportView view;
    auto* model = new ListModel(store, &view);
    for (int c = 0; c < 4; ++c) model->insertColumn(c, {QString::number(c), Qt::AlignLeft, 100});
    view.setModel(model);
    view.resize(600, 400);
    view.show();
    model->flush();
    QCoreApplication::processEvents();

    std::vector<double> selectMs, textMs, copyMs;
    qsizetype chars = 0;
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
        view.copySelection();
        copyMs.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("%d rows, %lld characters: select all %.2f ms, text %.1f ms (%.0f ns/row), copy with clipboard %.1f ms\n",
                rows, static_cast<long long>(chars), median(selectMs), median(textMs), median(textMs) * 1e6 / rows,
                median(copyMs));
    return 0;
}
