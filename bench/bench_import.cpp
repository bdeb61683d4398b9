// foliarium-cli import of a yearly articles archive's CSV export into an empty folder, against that
// export, in the same run and on the same cards: `import_vs_export` is the import's time over the
// export's (goal < 3). Each figure is the best of a few runs; every import goes into a folder of its
// own, and the cards it made are exported once more to show they give the same CSV.
//
// bench_import [article cards]   (100,000 unless told)

#include "archivegen.h"
#include "figures.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace bench;

namespace {

// Wall time of one run of foliarium-cli; -1 when it fails.
double toolSeconds(const QStringList& args) {
    return programSeconds(QStringLiteral(FOLIARIUM_CLI), args);
}

QByteArray fileHash(const QString& path) {
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    return f.open(QIODevice::ReadOnly) && hash.addData(&f) ? hash.result() : QByteArray();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int cards = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("programma"));
    const QString store = QStringLiteral(FOLIARIUM_PASSWORD_STORE);
    if (!QDir().mkpath(folder) || !benchdata::writeArticoli(folder + QStringLiteral("/2024.art"), cards) ||
        !QFile::copy(store, folder + QStringLiteral("/unins000.dll"))) {
        std::fprintf(stderr, "cannot make the archive in %s\n", qPrintable(folder));
        return 1;
    }
    QFile password(dir.filePath(QStringLiteral("password")));
    if (!password.open(QIODevice::WriteOnly) || password.write("varcodiprovaok\n") < 0)
        return 1;
    password.close();
    auto in = [&](const QString& programFolder, const QStringList& command) {
        return QStringList{QStringLiteral("--folder"), programFolder, QStringLiteral("--password-file"),
                           password.fileName()} +
               command;
    };
    const QString csvPath = dir.filePath(QStringLiteral("2024.csv"));
    const QStringList exportCommand{QStringLiteral("export"), QStringLiteral("2024"), QStringLiteral("--format=csv"),
                                    QStringLiteral("--output")};

    double exportBest = 1e30;
    double importBest = 1e30;
    const QString target = dir.filePath(QStringLiteral("vuota"));
    for (int run = 0; run < kRuns; ++run) {
        const double exported = toolSeconds(in(folder, exportCommand + QStringList{csvPath}));
        // An empty program folder for each import: the archive is made by it.
        QDir(target).removeRecursively();
        if (exported < 0 || !QDir().mkpath(target) || !QFile::copy(store, target + QStringLiteral("/unins000.dll"))) {
            std::fprintf(stderr, "foliarium-cli export failed\n");
            return 1;
        }
        const double imported = toolSeconds(in(target, {QStringLiteral("import"), QStringLiteral("2024"), csvPath}));
        if (imported < 0) {
            std::fprintf(stderr, "foliarium-cli import failed\n");
            return 1;
        }
        exportBest = std::min(exportBest, exported);
        importBest = std::min(importBest, imported);
    }
    // The imported cards give the CSV they came from.
    const QString again = dir.filePath(QStringLiteral("again.csv"));
    if (toolSeconds(in(target, exportCommand + QStringList{again})) < 0 || fileHash(again) != fileHash(csvPath)) {
        std::fprintf(stderr, "the imported cards do not export to the same CSV\n");
        return 1;
    }
    std::printf("cards: %d\n", cards);
    report("export_csv_size", megabytes(QFileInfo(csvPath).size()), "MB");
    report("export_csv", exportBest * 1000, "ms");
    report("import_csv", importBest * 1000, "ms");
    report("import_rate", cards / importBest, "cards/s", 0);
    report("import_vs_export", importBest / exportBest, "", 2);
    return 0;
}
