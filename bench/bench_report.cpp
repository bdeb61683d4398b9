// The printed summary of a search that lists all 100,000 cards of a year: preparing the report (the
// lines handed to it, heights set, pages laid out) and painting every page into a PDF file, then the
// peak memory of a process that does both and nothing else.
//
//   bench_report [lines]            (default 100000)
//   bench_report --pdf <file> [lines] writes a summary of made-up lines (default 120) to look at
//
// Prints "report_prepare_100k: X ms" with the page count, "report_pdf_100k: X ms" and the pages per
// second, then the peak memory against the listed text (UTF-16, as the list keeps it).
#include "app/startup.h"
#include "archivegen.h"
#include "figures.h"
#include "report/report.h"
#include "search/summaryreport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using namespace bench;

QStringList listedLines(int count, bool sorted = true) {
    QStringList lines;
    lines.reserve(count);
    for (FoundCard& f : benchdata::articleListing(count, sorted))
        lines.append(std::move(f.line));
    return lines;
}

bool paintToPdf(const report::Report& r, const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(1200); // as QPrinter::HighResolution prints to a PDF file
    return r.paint(&writer);
}

// Alone in its process: prepare and print once, then read the high-water mark of resident memory. The
// lines are made unsorted: sorting them is the search's work (and peak), not the print's.
int memoryRun(int count) {
    const double bare = peakMegabytes(); // the process before any line: Qt, fonts, the program's code
    const QStringList lines = listedLines(count, false);
    qint64 listedBytes = 0;
    for (const QString& line : lines)
        listedBytes += line.size() * qint64(sizeof(QChar));
    auto r = summary::makeReport();
    summary::fill(*r, QStringLiteral("Riepilogo articoli in schedario"), lines);
    r->prepare();
    QTemporaryDir dir;
    if (!paintToPdf(*r, dir.filePath(QStringLiteral("riepilogo.pdf"))))
        return 1;
    const double listed = double(listedBytes) / (1024.0 * 1024.0);
    const double peak = peakMegabytes();
    bench::report("listed_text", listed, "MB");
    bench::report("report_peak_memory", peak, "MB");
    bench::report("report_peak_memory_vs_listed_text", peak / listed, "", 2);
    bench::report("report_bare_process", bare, "MB");
    bench::report("report_memory_above_bare_vs_listed_text", (peak - bare) / listed, "", 2);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    installFontSubstitutes();
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--memory"))
        return memoryRun(args[2].toInt());
    if (args.size() >= 3 && args[1] == QLatin1String("--pdf")) { // a summary to look at
        auto r = summary::makeReport();
        summary::fill(*r, QStringLiteral("Riepilogo articoli in schedario"), listedLines(args.value(3, "120").toInt()));
        r->prepare();
        return paintToPdf(*r, args[2]) ? 0 : 1;
    }
    const int count = args.size() > 1 ? std::max(1, args[1].toInt()) : 100000;
    const QStringList lines = listedLines(count);

    auto r = summary::makeReport();
    double best = 1e30;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        summary::fill(*r, QStringLiteral("Riepilogo articoli in schedario"), lines);
        r->prepare();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    bench::report("report_lines", count, "lines", 0);
    bench::report("report_prepare_100k", best, "ms");
    bench::report("report_pages", r->pageCount(), "pages", 0);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("riepilogo.pdf"));
    QElapsedTimer timer;
    timer.start();
    if (!paintToPdf(*r, pdf)) {
        std::fputs("bench_report: cannot write the PDF\n", stderr);
        return 1;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    bench::report("report_pdf_100k", seconds * 1000.0, "ms");
    bench::report("report_pdf_rate", r->pageCount() / seconds, "pages/s");
    bench::report("report_pdf_size", double(QFile(pdf).size()) / (1024.0 * 1024.0), "MB");

    // Memory in a fresh process that does nothing but this print.
    QProcess alone;
    alone.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), QString::number(count)});
    if (alone.waitForFinished(-1) && alone.exitCode() == 0)
        std::fputs(alone.readAllStandardOutput().constData(), stdout);
    return 0;
}
