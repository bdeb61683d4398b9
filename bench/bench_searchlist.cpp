// How long the result list of a search window takes to show a large result: the listing lines a
// search of a made-up articles archive finds, handed over in one batch, then the first paint of the
// list, under the offscreen platform.
//
//   bench_searchlist [lines]     (default 100000)
//
// Prints "show_100k_lines: X ms" (the best of a few runs) and the time of a full repaint afterwards.
#include "app/startup.h"
#include "archivegen.h"
#include "core/search.h"
#include "core/searchtable.h"
#include "figures.h"
#include "search/recordlist.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using namespace bench;

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The lines a search of a made-up articles archive hands over: the program's own listing lines,
// built from the cards by the search and put in listing order.
std::vector<FoundCard> foundLines(int count) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("2023.art"));
    if (!dir.isValid() || !benchdata::writeArticoli(path, count))
        return {};
    // No key: every card is found, as a search with a key that every card holds.
    std::vector<FoundCard> found;
    searchArchive(path, kTrovaBibliografie, QStringList(), found);
    return found;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installFontSubstitutes();
    const int count = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100000;
    const std::vector<FoundCard> lines = foundLines(count);
    if (int(lines.size()) != count) {
        std::fputs("bench_searchlist: the made-up archive could not be written or searched\n", stderr);
        return 1;
    }

    double best = 1e30;
    double bestRepaint = 1e30;
    int rows = 0;
    for (int run = 0; run < kRuns; ++run) {
        QWidget window;
        window.resize(833, 529);
        RecordList list(&window);
        list.setGeometry(16, 110, 801, 273);
        PaintCounter counter;
        list.viewport()->installEventFilter(&counter);
        window.show();
        QApplication::processEvents();
        std::vector<FoundCard> batch = lines;

        QElapsedTimer timer;
        timer.start();
        list.listing()->setFound(std::move(batch));
        list.showScrollBars();
        list.viewport()->repaint();
        QApplication::processEvents();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (counter.paints == 0) {
            std::fputs("bench_searchlist: the list was never painted\n", stderr);
            return 1;
        }
        best = std::min(best, ms);
        rows = list.model()->rowCount();

        // Scrolled to the end and painted again: what a user waits for when paging through.
        timer.restart();
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
        list.viewport()->repaint();
        bestRepaint = std::min(bestRepaint, double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("lines: %d\n", rows);
    std::printf("show_100k_lines: %.1f ms\n", best);
    std::printf("repaint_at_end: %.1f ms\n", bestRepaint);
    return 0;
}
