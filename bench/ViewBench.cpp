// What a list view costs for a million rows: a ListStore filled with rows
// like a listing's, shown through ListModel in the list control's own view
// (ReportView), or for comparison in Qt's QTableView or QTreeView, offscreen.  For each: resident memory
// above the filled store, time to show all rows, and time to jump and paint.
//
//   tarvok_bench_view [ROWS] [report|table|tree]

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "platform/eventlist/ListModel.h"
#include "rows/ListStore.h"
#include "platform/eventlist/ReportView.h"

namespace {

// Reads the resident size from the kernel's status text: atol skips the blanks after the six
// characters of the label and stops at the unit. The result is -1 where no such line can be read.
long rssKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Every cell is computed from the row number, so equal row counts give equal stores. Row 7 gets
// position "2,144" (7 / 6 + 1 and 3 * 48), delta "259" and value "97315B".
void fill(ListStore& store, int rows) {
    store.setColumnCount(4);
    char pos[24], delta[16], value[16];
    for (int r = 0; r < rows; ++r) {
        store.insertRow(r);
        std::snprintf(pos, sizeof pos, "%d,%d", r / 6 + 1, (r % 4) * 48);
        std::snprintf(delta, sizeof delta, "%d", (r * 37) % 480);
        std::snprintf(value, sizeof value, "9%X%02X%02X", r % 16, (r * 7) % 128, (r * 13) % 128);
        store.setCell(r, 0, pos);
        store.setCell(r, 1, delta);
        store.setCell(r, 2, r % 5 ? "9nntve:note on" : "Bncodt:control");
        store.setCell(r, 3, value);
    }
}

// The store is already filled when this starts, so the growth measured is that of the view and its
// model alone.
template <class View>
void measure(const char* name, const ListStore& store, int rows) {
    const long before = rssKb();
    QElapsedTimer t;
    t.start();
    auto view = std::make_unique<View>();
    // These setters exist only in the view classes named, so the choice is made at compile time
    // and the other branches are never instantiated.
    if constexpr (std::is_same_v<View, QTreeView>) {
        view->setRootIsDecorated(false);
        view->setUniformRowHeights(true);
    } else if constexpr (std::is_same_v<View, QTableView>) {
        view->verticalHeader()->hide();
        // With a fixed mode and one default height, the header needn't measure rows by their
        // contents.
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
        view->setShowGrid(false);
    }
    auto* model = new ListModel(store, view.get());
    for (int c = 0; c < 4; ++c) model->insertColumn(c, {QString::number(c), Qt::AlignLeft, 100});
    view->setModel(model);
    view->resize(600, 400);
    view->show();
    model->flush();
    // repaint() paints before it returns, so the painting falls inside the timed span; update()
    // would only queue it.
    view->viewport()->repaint();
    QCoreApplication::processEvents();
    const double showMs = t.nsecsElapsed() / 1e6;
    t.restart();
    // Two jumps, to the last row and to the middle, each painted at once; the time is halved below
    // to give the cost of one.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    view->viewport()->repaint();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    view->viewport()->repaint();
    const double jumpMs = t.nsecsElapsed() / 1e6 / 2;
    // Memory is read here while the view still lives, so all it holds counts. A growth of 4,000 kB
    // over 1,000,000 rows prints as 4.1 B/row.
    std::printf("%-10s %8.1f B/row  show %7.1f ms  jump+paint %5.2f ms\n", name,
                (rssKb() - before) * 1024.0 / rows, showMs, jumpMs);
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication is constructed, which picks its platform then; a value already
    // set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Read after QApplication has taken its own options out of argc and argv, so the positions
    // count only this program's arguments.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    ListStore store;
    const long empty = rssKb();
    fill(store, rows);
    std::printf("%d rows; row store %.1f B/row resident (%.1f B/row held)\n", rows,
                (rssKb() - empty) * 1024.0 / rows, static_cast<double>(store.memoryUse()) / rows);
    const char* kind = argc > 2 ? argv[2] : "report";
    if (std::strcmp(kind, "table") == 0)
        measure<QTableView>("QTableView", store, rows);
    else if (std::strcmp(kind, "tree") == 0)
        measure<QTreeView>("QTreeView", store, rows);
    else
        measure<ReportView>("ReportView", store, rows);
    return 0;
}
