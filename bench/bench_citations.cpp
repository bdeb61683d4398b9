// foliarium-cli export of a yearly articles archive as CSL-JSON against the same export as CSV, in the
// same run and on the same cards: `export_csljson_vs_csv` is the CSL-JSON export's rate over the CSV
// one's (goal >= 0.5). Each figure is the best of a few runs; the output goes to a file beside the
// archive, replaced whole as the tool always does.
//
// bench_citations [article cards]   (100,000 unless told)

#include "archivegen.h"
#include "figures.h"

#include <QCoreApplication>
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
double exportSeconds(const QStringList& args) {
    return programSeconds(QStringLiteral(FOLIARIUM_CLI), args);
}

double bestExportSeconds(const QStringList& args) {
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        const double s = exportSeconds(args);
        if (s < 0)
            return -1;
        best = std::min(best, s);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int cards = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString folder = dir.path();
    if (!benchdata::writeArticoli(folder + QStringLiteral("/2024.art"), cards) ||
        !QFile::copy(QStringLiteral(FOLIARIUM_PASSWORD_STORE), folder + QStringLiteral("/unins000.dll"))) {
        std::fprintf(stderr, "cannot make the archive in %s\n", qPrintable(folder));
        return 1;
    }
    QFile password(dir.filePath(QStringLiteral("password")));
    if (!password.open(QIODevice::WriteOnly) || password.write("varcodiprovaok\n") < 0)
        return 1;
    password.close();
    const QStringList base{QStringLiteral("--folder"),        folder,
                           QStringLiteral("--password-file"), password.fileName(),
                           QStringLiteral("export"),          QStringLiteral("2024")};
    const QString csvPath = dir.filePath(QStringLiteral("out.csv"));
    const QString jsonPath = dir.filePath(QStringLiteral("out.json"));
    const double csv =
        bestExportSeconds(base + QStringList{QStringLiteral("--format=csv"), QStringLiteral("--output"), csvPath});
    const double json =
        bestExportSeconds(base + QStringList{QStringLiteral("--format=csljson"), QStringLiteral("--output"), jsonPath});
    if (csv < 0 || json < 0) {
        std::fprintf(stderr, "foliarium-cli export failed\n");
        return 1;
    }
    std::printf("cards: %d\n", cards);
    report("export_csv", csv * 1000, "ms");
    report("export_csljson", json * 1000, "ms");
    report("export_csv_rate", cards / csv, "cards/s", 0);
    report("export_csljson_rate", cards / json, "cards/s", 0);
    report("export_csljson_size", megabytes(QFileInfo(jsonPath).size()), "MB");
    report("export_csljson_vs_csv", csv / json, "", 2);
    return 0;
}
