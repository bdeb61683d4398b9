// How fast a yearly archive of article cards goes into the export window and out into its workbook.
//
//   bench_export [article cards]     (default 100000)
//
// Makes the archive in a temporary folder (the program folder for the run), then reports one figure a
// line as "name: value unit", each the best of a few runs with the file in the system's cache:
//   export_fill_100k    the archive read into the grid's model
//   export_show_100k    the export window shown: the grid filled and painted
//   export_write_100k   the workbook written by "Esporta" (temporary file, flushed, renamed), and MB/s
//   export_format_100k  the same rows made into bytes without writing them: the writer's own share
//   export_vs_cp        that write rate over cp's copying a file of the same size
//   export_peak_memory  measured in a process of its own that opens the window and writes the workbook
#include "archivegen.h"
#include "figures.h"

#include "app/startup.h"
#include "archive/bibliografie.h"
#include "core/programfolder.h"
#include "documents/exportgrid.h"
#include "documents/exportwindow.h"
#include "shell/messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace bench;

// "Esporta": yes to the first question, no to the offer to open the file.
class Answers : public MessageSeam {
public:
    Answers() { setMessageSeam(this); }
    ~Answers() override { setMessageSeam(nullptr); }
    Answer show(QWidget*, MessageKind kind, const QString& text) override {
        if (kind == MessageKind::Plain)
            std::fprintf(stderr, "bench_export: %s\n", qPrintable(text));
        return text == ExportWindow::kQuestion ? Answer::Yes : Answer::No;
    }
};

// The articles editor on the archive, as the year selector leaves it.
void pointAt(TfrmBibliografie& editor, const QString& archive) {
    editor.findChild<QLabel*>(QStringLiteral("lblFile"))->setText(archive);
}

// The window shown and its grid painted once.
void showWindow(ExportWindow& window) {
    window.show();
    QApplication::processEvents();
    window.findChild<QTableView*>(QStringLiteral("grdRecords"))->viewport()->repaint();
}

// The text the grid shows, as Qt text (UTF-16).
qint64 shownTextBytes(const ExportGridModel& model) {
    qint64 chars = 0;
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            chars += model.index(r, c).data().toString().size();
    return chars * qint64(sizeof(QChar));
}

// Alone in its process: the window opened on the archive and the workbook written, then the
// process's high-water mark of resident memory against the text shown.
int peakMemory(const QString& archive) {
    Answers answers;
    TfrmBibliografie editor;
    pointAt(editor, archive);
    TfrmExpBibliografie window(&editor);
    showWindow(window);
    window.cmdEsportaClick();
    const qint64 shown = shownTextBytes(*window.model());
    const double peak = bench::peakMegabytes();
    report("export_shown_text", megabytes(shown), "MB");
    report("export_peak_memory", peak, "MB");
    report("export_peak_memory_vs_shown_text", peak / megabytes(shown), "", 2);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installFontSubstitutes();
    const QStringList args = app.arguments();
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/bench_export-XXXXXX"));
    if (!dir.isValid())
        return 1;
    setProgramFolder(dir.path());
    if (args.size() == 3 && args[1] == QLatin1String("--peak"))
        return peakMemory(args[2]);
    const int cards = args.size() > 1 ? args[1].toInt() : 100000;
    if (cards <= 0) {
        std::fprintf(stderr, "usage: bench_export [article cards]\n");
        return 2;
    }
    const QString archive = dir.filePath(QStringLiteral("2024.art"));
    if (!benchdata::writeArticoli(archive, cards)) {
        std::fprintf(stderr, "cannot write the archive in %s\n", qPrintable(dir.path()));
        return 1;
    }
    report("export_cards", cards, "cards", 0);
    report("export_archive_size", megabytes(QFileInfo(archive).size()), "MB");

    ExportGridModel model(kExpBibliografie);
    model.fill(archive); // warms the cache
    const double fill = bestSeconds([&] { model.fill(archive); });
    report("export_fill_100k", fill * 1000.0, "ms");

    Answers answers;
    TfrmBibliografie editor;
    pointAt(editor, archive);
    const double show = bestSeconds([&] {
        TfrmExpBibliografie window(&editor);
        showWindow(window);
    });
    report("export_show_100k", show * 1000.0, "ms");

    TfrmExpBibliografie window(&editor);
    showWindow(window);
    const QString workbook = window.workbookPath();
    const double write = bestSeconds([&] { window.cmdEsportaClick(); });
    const qint64 size = QFileInfo(workbook).size();
    const double rate = megabytes(size) / write;
    report("export_workbook_size", megabytes(size), "MB");
    report("export_write_100k", write * 1000.0, "ms");
    report("export_write_rate", rate, "MB/s");
    // The same rows made into bytes and dropped: the writer's own share, without the disk.
    const double format = bestSeconds([&] {
        QByteArray block;
        block.reserve(1 << 21);
        for (int r = 0; r < window.model()->rowCount(); ++r) {
            window.model()->appendWorkbookRow(r, block);
            if (block.size() >= (1 << 20))
                block.resize(0);
        }
    });
    report("export_format_100k", format * 1000.0, "ms");

    const QString copy = dir.filePath(QStringLiteral("copia.xls"));
    const double cp = bestSeconds([&] {
        QFile::remove(copy);
        QProcess::execute(QStringLiteral("cp"), {workbook, copy});
    });
    report("cp_rate", megabytes(size) / cp, "MB/s");
    report("export_vs_cp", rate / (megabytes(size) / cp), "", 2);
    QFile::remove(copy);

    QProcess alone;
    alone.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), archive});
    if (alone.waitForFinished(-1) && alone.exitCode() == 0)
        std::fputs(alone.readAllStandardOutput().constData(), stdout);
    return 0;
}
