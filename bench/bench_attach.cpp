// How fast an attachment is copied into the attachments folder, against cp on the same file.
//
//   bench_attach [megabytes]     (default 1024)
//
// Makes one file of the given size in a temporary folder, then copies it the way "Sfoglia..." does
// (temporary file, kernel copy in large blocks, flushed to the disk, renamed into place) and with
// cp. Every copy writes a new file; every figure is the best of a few runs with the source in the
// system's cache. cp does not flush: the fair yardstick is cp followed by sync of the copy, and the
// ratio against cp alone is given too. Ratios are cp's time over ours: 1.0 is as fast as cp.
#include "core/attachments.h"
#include "figures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using namespace bench;

// Best wall time of kRuns runs, in seconds; `before` runs untimed ahead of each.
template <typename Before, typename Run> double bestSeconds(Before before, Run run) {
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        before();
        QElapsedTimer timer;
        timer.start();
        if (!run()) {
            std::fprintf(stderr, "bench_attach: a copy failed\n");
            std::exit(1);
        }
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

bool makeSource(const QString& path, qint64 megabytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // A scan is not compressible: a different block each time, so no file system can share them.
    QByteArray block(1 << 20, Qt::Uninitialized);
    quint64 x = 0x9E3779B97F4A7C15ull;
    for (qint64 m = 0; m < megabytes; ++m) {
        auto* words = reinterpret_cast<quint64*>(block.data());
        for (qsizetype i = 0; i < block.size() / 8; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            words[i] = x;
        }
        if (f.write(block) != block.size())
            return false;
    }
    return f.flush();
}

bool run(const QString& program, const QStringList& arguments) {
    return QProcess::execute(program, arguments) == 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("scansione.tif"));
    const QString target = dir.filePath(QStringLiteral("Documenti_Allegati/scansione.tif"));
    if (!dir.isValid() || !QDir(dir.path()).mkpath(QStringLiteral("Documenti_Allegati")) ||
        !makeSource(source, megabytes)) {
        std::fprintf(stderr, "bench_attach: cannot make the source file\n");
        return 1;
    }
    auto removeTarget = [&] {
        QFile::remove(target);
        run(QStringLiteral("sync"), {});
    };

    const double ours = bestSeconds(
        removeTarget, [&] { return attachments::copyFile(source, target); });
    const double cpSync = bestSeconds(removeTarget, [&] {
        return run(QStringLiteral("cp"), {source, target}) && run(QStringLiteral("sync"), {target});
    });
    const double cpAlone = bestSeconds(removeTarget, [&] { return run(QStringLiteral("cp"), {source, target}); });

    const QByteArray name = "attach_copy_" + (megabytes % 1024 == 0 ? QByteArray::number(megabytes / 1024) + "gb"
                                                                    : QByteArray::number(megabytes) + "mb");
    report(name.constData(), double(megabytes) / ours, "MB/s");
    report("cp_sync", double(megabytes) / cpSync, "MB/s");
    report("cp_alone", double(megabytes) / cpAlone, "MB/s");
    report("attach_vs_cp", cpSync / ours, "", 2);
    report("attach_vs_cp_unflushed", cpAlone / ours, "", 2);
    return 0;
}
