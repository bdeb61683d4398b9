#pragma once
// What every benchmark shares: one figure a line as "name: value unit", the time of a program's run,
// the best of a few timed runs, and the peak resident memory of the running process.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace bench {

// Wall time of one run of `program` with `args` (its output thrown away), in seconds; -1 when it fails.
inline double programSeconds(const QString& program, const QStringList& args) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e9;
}

inline constexpr int kRuns = 3;

inline void report(const char* name, double value, const char* unit, int decimals = 1) {
    std::printf("%s: %.*f%s%s\n", name, decimals, value, *unit ? " " : "", unit);
    std::fflush(stdout);
}

inline double megabytes(qint64 bytes) {
    return double(bytes) / (1024.0 * 1024.0);
}

// Best wall time of kRuns calls, in seconds.
template <typename Run> double bestSeconds(Run run) {
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

// The high-water mark of this process's resident memory, in MB; -1 when it cannot be read. Read from
// /proc: getrusage in a process started by exec would report its parent's maximum.
inline double peakMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

} // namespace bench
