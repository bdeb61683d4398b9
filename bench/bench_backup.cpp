// How fast the verified backup copies a program folder, against `cp -a` of the same folder followed by
// `sync`, in the same run.
//
//   bench_backup [article cards per year] [attachments]     (default 5,000 and 300)
//
// Makes a program folder in a temporary folder: ten yearly archives, 5,000 authors and 2,000 sources
// (made-up texts, bench/archivegen.h), a card journal beside the authors, the password store, a workbook,
// attachments of 256 KB to 1 MB and twenty authors' folders. `backup_seconds` is backup::makeBackup
// (copy, flush, every archive read back and compared, then checked); `cp_sync_seconds` is
// `cp -a FOLDER DEST && sync`. The rounds alternate, each figure is the best round; `backup_vs_cp`
// is cp's time over the backup's (goal >= 0.8: the backup at least 0.8 x as fast as cp and sync).
#include "archivegen.h"
#include "figures.h"

#include "core/backup.h"
#include "core/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace bench;

[[noreturn]] void give_up(const char* what, const QString& cause) {
    std::fprintf(stderr, "bench_backup: %s: %s\n", what, qPrintable(cause));
    std::exit(1);
}

void writeBytes(const QString& path, qint64 size, quint32 seed) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        give_up("write", path);
    QRandomGenerator random(seed);
    QByteArray block(64 * 1024, Qt::Uninitialized);
    for (qint64 done = 0; done < size; done += block.size()) {
        random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        f.write(block.constData(), std::min<qint64>(block.size(), size - done));
    }
}

qint64 folderBytes(const QString& folder) {
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

void makeFolder(const QString& folder, int articles, int attachments) {
    const QString f = folder + QLatin1Char('/');
    for (int year = 2015; year <= 2024; ++year)
        if (!benchdata::writeArticoli(f + QString::number(year) + QStringLiteral(".art"), articles, unsigned(year)))
            give_up("write", QStringLiteral("articles"));
    if (!benchdata::writeAutori(f + QStringLiteral("Autori.pro"), 5000) ||
        !benchdata::writeTestate(f + QStringLiteral("Testate.pro"), 2000))
        give_up("write", QStringLiteral("archives"));
    writeBytes(f + QStringLiteral("Autori.pro.storia"), 32 + 400 * (128 + 2 * 15960), 7);
    writeBytes(f + QStringLiteral("unins000.dll"), 2048, 8);
    writeBytes(f + QStringLiteral("Autori.xls"), 3 * 1024 * 1024, 9);
    QDir(folder).mkpath(QStringLiteral("Documenti_Allegati"));
    for (int i = 0; i < attachments; ++i)
        writeBytes(f + QStringLiteral("Documenti_Allegati/ritaglio%1.pdf").arg(i), 256 * 1024 + (i % 4) * 256 * 1024,
                   quint32(100 + i));
    for (int a = 1; a <= 20; ++a) {
        const QString author = QStringLiteral("Autore_%1").arg(a);
        QDir(folder).mkpath(author);
        for (int i = 0; i < 5; ++i)
            writeBytes(f + author + QStringLiteral("/foto%1.jpg").arg(i), 200 * 1024, quint32(1000 + a * 10 + i));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int articles = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int attachments = argc > 2 ? std::atoi(argv[2]) : 300;
    QTemporaryDir work;
    if (!work.isValid())
        give_up("temporary folder", work.errorString());
    const QString program = work.filePath(QStringLiteral("programma"));
    QDir().mkpath(program);
    makeFolder(program, articles, attachments);
    setProgramFolder(program);
    const qint64 bytes = folderBytes(program);

    double backupBest = 1e30;
    double cpBest = 1e30;
    for (int round = 0; round < kRuns; ++round) {
        const QString dest = work.filePath(QStringLiteral("copie"));
        QDir(dest).removeRecursively();
        QProcess::execute(QStringLiteral("sync"), {});
        QElapsedTimer timer;
        timer.start();
        QString cause;
        if (!backup::makeBackup(dest, 0, nullptr, &cause))
            give_up("backup", cause);
        backupBest = std::min(backupBest, double(timer.nsecsElapsed()) / 1e9);
        QDir(dest).removeRecursively();

        const QString target = work.filePath(QStringLiteral("cp"));
        QDir(target).removeRecursively();
        QProcess::execute(QStringLiteral("sync"), {});
        timer.restart();
        if (QProcess::execute(QStringLiteral("sh"),
                              {QStringLiteral("-c"), QStringLiteral("cp -a \"$0\" \"$1\" && sync"), program, target}) !=
            0)
            give_up("cp", target);
        cpBest = std::min(cpBest, double(timer.nsecsElapsed()) / 1e9);
        QDir(target).removeRecursively();
    }
    report("backup_folder_mb", megabytes(bytes), "MB");
    report("backup_seconds", backupBest, "s", 3);
    report("cp_sync_seconds", cpBest, "s", 3);
    report("backup_vs_cp", cpBest / backupBest, "x (goal >= 0.8)", 2);
    return 0;
}
