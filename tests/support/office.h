#pragma once
// Documents read back by LibreOffice: soffice converts them headless, with a profile of its own and a
// time limit. Header-only so the core and CLI tests use it without linking the windows.

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

// Converts `files` with soffice into `outDir` ("csv:..." or "txt:..." in `target`; `inFilter` may be
// empty). Returns soffice's trouble when something went wrong, else nothing.
inline QString convertWithOffice(const QStringList& files, const QString& target, const QString& inFilter,
                                 const QString& outDir, const QString& profile) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return QStringLiteral("soffice is not installed (scripts/setup.sh installs it)");
    QStringList args = {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                        QStringLiteral("--headless"), QStringLiteral("--norestore")};
    if (!inFilter.isEmpty())
        args << QStringLiteral("--infilter=") + inFilter;
    args << QStringLiteral("--convert-to") << target << QStringLiteral("--outdir") << outDir << files;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(soffice, args);
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("soffice did not finish in time");
    }
    return QString(); // soffice reports success even when it fails: the caller looks for the files
}
