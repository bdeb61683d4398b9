// How fast a search goes through a large archive, against grep over the same file.
//
//   bench_search [article cards] [author cards] [years]     (defaults 100000, 50000 and 10)
//
// Makes a yearly articles archive and an authors archive in a temporary folder (and, for the search
// over every year, `years` yearly archives of the same size), then reports one
// figure a line as "name: value unit". Every figure is the best of a few runs with the file already in
// the system's cache. The last line compares the memo-key scan with grep's.
#include "archivegen.h"
#include "figures.h"

#include "core/listing.h"
#include "core/search.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <unistd.h>

#include <cstdio>

namespace {

using namespace bench;

QStringList boxes(const SearchTable& table, const QList<QPair<const char*, QString>>& typed) {
    QStringList texts(kCriterionBoxCount);
    for (int i = 0; i < kCriterionBoxCount; ++i)
        for (const auto& t : typed)
            if (qstrcmp(table.boxes[size_t(i)].box, t.first) == 0)
                texts[i] = t.second;
    return texts;
}

// grep's count of zero-separated records holding the key, ignoring case, as a yardstick.
qint64 grepCount(const QString& path, const QString& key) {
    QProcess grep;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    grep.setProcessEnvironment(env);
    grep.start("grep", {"-c", "-a", "-z", "-i", "-F", key, path});
    if (!grep.waitForFinished(-1) || grep.exitStatus() != QProcess::NormalExit)
        return -1;
    return grep.readAllStandardOutput().trimmed().toLongLong();
}

// Wall time of one run of a program whose output is thrown away; -1 when it fails.
double processSeconds(const QString& program, const QStringList& args, const QStringList& env = {}) {
    QProcess p;
    if (!env.isEmpty()) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const QString& pair : env)
            e.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        p.setProcessEnvironment(e);
    }
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() > 1)
        return -1;
    return double(timer.nsecsElapsed()) / 1e9;
}

double bestProcessSeconds(const QString& program, const QStringList& args, const QStringList& env = {}) {
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        const double s = processSeconds(program, args, env);
        if (s < 0)
            return -1;
        best = std::min(best, s);
    }
    return best;
}

// A search that must succeed: the figures of a failed one would mean nothing.
std::vector<FoundCard> found(const QString& path, const SearchTable& table, const QStringList& boxes,
                             bool sorted = false) {
    std::vector<FoundCard> cards;
    QString error;
    const bool ok = sorted ? searchArchive(path, table, boxes, cards, OpenMode::CreateMissing, &error)
                           : findCards(path, table, boxes, cards, OpenMode::CreateMissing, &error);
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(1);
    }
    return cards;
}

} // namespace

// A search over every yearly archive of `folder` that lists every card, alone in its process:
// reports the listed text and the process's peak memory.
int listAllYears(const QString& folder) {
    std::vector<FoundCard> all;
    QList<YearProblem> problems;
    searchYears(folder, yearArchivesIn(folder), {}, SearchRule::Specified, std::nullopt, all, problems);
    qint64 listedBytes = 0;
    for (const FoundCard& f : all)
        listedBytes += (f.line.size() + 6) * qint64(sizeof(QChar)); // the year and its blanks before the line
    const double peak = bench::peakMegabytes();
    report("all_years_listed_lines", double(all.size()), "lines", 0);
    report("all_years_listed_text", megabytes(listedBytes), "MB");
    report("all_years_peak_memory", peak, "MB");
    report("all_years_peak_vs_listed_text", peak / megabytes(listedBytes), "", 2);
    return problems.isEmpty() ? 0 : 1;
}

// A search of an articles archive that lists every card, alone in its process: reports the listed
// text (UTF-16, as the list keeps it) and the process's peak memory.
int listAll(const QString& path) {
    std::vector<FoundCard> all = found(path, kTrovaBibliografie, {}, true);
    qint64 listedBytes = 0;
    for (const FoundCard& f : all)
        listedBytes += f.line.size() * qint64(sizeof(QChar));
    const double peak = bench::peakMegabytes();
    report("listed_text", megabytes(listedBytes), "MB");
    report("peak_memory", peak, "MB");
    report("peak_memory_vs_listed_text", peak / megabytes(listedBytes), "", 2);
    return 0;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--list-all"))
        return listAll(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("--list-all-years"))
        return listAllYears(args[2]);
    const int articleCards = args.size() > 1 ? args[1].toInt() : 100000;
    const int authorCards = args.size() > 2 ? args[2].toInt() : 50000;
    const int yearCount = args.size() > 3 ? args[3].toInt() : 10;
    if (articleCards <= 0 || authorCards <= 0 || yearCount < 0) {
        std::fprintf(stderr, "usage: bench_search [article cards] [author cards] [years]\n");
        return 2;
    }

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString articles = dir.filePath("2024.art");
    const QString authors = dir.filePath("Autori.pro");
    QElapsedTimer timer;
    timer.start();
    if (!benchdata::writeArticoli(articles, articleCards) || !benchdata::writeAutori(authors, authorCards)) {
        std::fprintf(stderr, "cannot write the archives in %s\n", qPrintable(dir.path()));
        return 1;
    }
    report("generate_archives", timer.elapsed() / 1000.0, "s");

    const qint64 articleBytes = QFileInfo(articles).size();
    const qint64 authorBytes = QFileInfo(authors).size();
    report("articles_cards", articleCards, "cards", 0);
    report("articles_size", megabytes(articleBytes), "MB");
    report("authors_cards", authorCards, "cards", 0);
    report("authors_size", megabytes(authorBytes), "MB");

    const QString memoKey = QString::fromLatin1(benchdata::kRareWord).toLower();
    const QStringList memoBoxes = boxes(kTrovaBibliografie, {{"txtTesto", memoKey}});
    const QStringList threeBoxes = boxes(
        kTrovaBibliografie, {{"txtAutore", "rossi"}, {"txtTestata", "corriere"}, {"txtTesto", QStringLiteral("è")}});
    const QStringList authorBoxes = boxes(kTrovaAutori, {{"txtOpere", memoKey}});

    {
        // Warm the cache: one plain pass over each file.
        std::size_t cards = 0;
        QString error;
        if (!scanCards(
                articles, kArticolo, [&](const char*, qint64) { ++cards; }, OpenMode::CreateMissing, &error) ||
            !scanCards(
                authors, kAutore, [&](const char*, qint64) { ++cards; }, OpenMode::CreateMissing, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }

        std::size_t memoFound = 0;
        const double memoSeconds =
            bestSeconds([&] { memoFound = found(articles, kTrovaBibliografie, memoBoxes).size(); });
        const double memoRate = megabytes(articleBytes) / memoSeconds;
        report("scan_memo_key", memoRate, "MB/s");
        report("found_memo_key", double(memoFound), "cards", 0);

        // The extended rule: three words, folded and stemmed, in the article text.
        const QStringList extendedBoxes = boxes(kTrovaBibliografie, {{"txtTesto", "garibaldi citta governi"}});
        std::size_t extendedFound = 0;
        const double extendedSeconds = bestSeconds([&] {
            std::vector<FoundCard> cards;
            QString error;
            if (!findCards(articles, kTrovaBibliografie, extendedBoxes, SearchRule::Extended, cards,
                           OpenMode::CreateMissing, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                std::exit(1);
            }
            extendedFound = cards.size();
        });
        const double extendedRate = megabytes(articleBytes) / extendedSeconds;
        report("scan_extended", extendedRate, "MB/s");
        report("found_extended", double(extendedFound), "cards", 0);
        report("scan_extended_vs_memo_key", extendedRate / memoRate, "", 2);

        std::size_t threeFound = 0;
        const double threeSeconds =
            bestSeconds([&] { threeFound = found(articles, kTrovaBibliografie, threeBoxes).size(); });
        report("scan_three_keys", megabytes(articleBytes) / threeSeconds, "MB/s");
        report("found_three_keys", double(threeFound), "cards", 0);

        std::size_t authorFound = 0;
        const double authorSeconds =
            bestSeconds([&] { authorFound = found(authors, kTrovaAutori, authorBoxes).size(); });
        report("scan_authors_memo_key", megabytes(authorBytes) / authorSeconds, "MB/s");
        report("found_authors_memo_key", double(authorFound), "cards", 0);

        qint64 grepFound = 0;
        const double grepSeconds = bestSeconds([&] { grepFound = grepCount(articles, memoKey); });
        const double grepRate = megabytes(articleBytes) / grepSeconds;
        report("grep_memo_key", grepRate, "MB/s");
        report("grep_found_records", double(grepFound), "records", 0);

        // Two more yardsticks on the same file: ripgrep, and reading it whole with nothing done (dd).
        const double rgSeconds =
            bestProcessSeconds("rg", {"-c", "-a", "-i", "-F", "--null-data", memoKey, articles}, {"LC_ALL=C"});
        const double rgRate = rgSeconds > 0 ? megabytes(articleBytes) / rgSeconds : -1;
        report("rg_memo_key", rgRate, "MB/s");
        const double ddSeconds = bestProcessSeconds("dd", {"if=" + articles, "of=/dev/null", "bs=1M"}, {"LC_ALL=C"});
        const double readRate = megabytes(articleBytes) / ddSeconds;
        report("read_limit_dd", readRate, "MB/s");

        // foliarium-cli on the same year, from a program folder of its own: the whole tool (start,
        // password check, scan, lines written) against the scan alone and the yardsticks.
        const QString folder = dir.filePath("cli");
        QDir().mkpath(folder);
        // A second name for the same file: an archive that is a symbolic link is refused.
        if (::link(QFile::encodeName(articles).constData(), QFile::encodeName(folder + "/2024.art").constData()) != 0)
            QFile::copy(articles, folder + "/2024.art");
        QFile::copy(FOLIARIUM_PASSWORD_STORE, folder + "/unins000.dll");
        QFile password(dir.filePath("password"));
        if (password.open(QIODevice::WriteOnly))
            password.write("varcodiprovaok\n");
        password.close();
        const QStringList cliBase{"--folder", folder, "--password-file", password.fileName()};
        const double cliSearchSeconds =
            bestProcessSeconds(FOLIARIUM_CLI, cliBase + QStringList{"search", "2024", "Testo=" + memoKey});
        const double cliSearchRate = megabytes(articleBytes) / cliSearchSeconds;
        report("cli_search_100k", cliSearchRate, "MB/s");
        const double cliCheckSeconds = bestProcessSeconds(FOLIARIUM_CLI, cliBase + QStringList{"check"});
        report("cli_check_100k", megabytes(articleBytes) / cliCheckSeconds, "MB/s");

        // Every card found: its line built, then the lines put in listing order.
        std::vector<FoundCard> all;
        const double listSeconds = bestSeconds([&] { all = found(articles, kTrovaBibliografie, {}); });
        report("list_all_cards", double(all.size()), "lines", 0);
        report("scan_and_build_all_lines", listSeconds * 1000.0, "ms");
        double sortSeconds = 1e30;
        for (int i = 0; i < kRuns; ++i) {
            std::vector<FoundCard> copy = all;
            QElapsedTimer t;
            t.start();
            sortListing(copy);
            sortSeconds = std::min(sortSeconds, double(t.nsecsElapsed()) / 1e9);
        }
        report("sort_all_lines", sortSeconds * 1000.0, "ms");
        const double searchSeconds = bestSeconds([&] { all = found(articles, kTrovaBibliografie, {}, true); });
        report("search_all_sorted", searchSeconds * 1000.0, "ms");

        // Memory, measured in a fresh process that does nothing but list every card: its peak against
        // the text it lists.
        QProcess alone;
        alone.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--list-all"), articles});
        if (alone.waitForFinished(-1) && alone.exitCode() == 0)
            std::fputs(alone.readAllStandardOutput().constData(), stdout);
        // Every year: `yearCount` generated yearly archives in a folder of their own, searched for the
        // memo key, against reading them all with nothing done (dd) in the same run.
        if (yearCount > 0) {
            const QString yearsFolder = dir.filePath("anni");
            QDir().mkpath(yearsFolder);
            qint64 yearsBytes = 0;
            QStringList yearFiles;
            for (int y = 0; y < yearCount; ++y) {
                const QString path = yearsFolder + QStringLiteral("/%1.art").arg(2015 + y);
                if (!benchdata::writeArticoli(path, articleCards, unsigned(100 + y))) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                    return 1;
                }
                yearsBytes += QFileInfo(path).size();
                yearFiles << path;
            }
            report("all_years_files", yearCount, "files", 0);
            report("all_years_size", megabytes(yearsBytes), "MB");
            const QList<int> years = yearArchivesIn(yearsFolder);
            std::size_t yearsFound = 0;
            const double yearsSeconds = bestSeconds([&] {
                std::vector<FoundCard> cards;
                QList<YearProblem> problems;
                searchYears(yearsFolder, years, memoBoxes, SearchRule::Specified, std::nullopt, cards, problems);
                yearsFound = cards.size();
            });
            const double yearsRate = megabytes(yearsBytes) / yearsSeconds;
            report("scan_all_years", yearsRate, "MB/s");
            report("found_all_years", double(yearsFound), "cards", 0);
            double ddAll = 0;
            for (const QString& path : yearFiles)
                ddAll += bestProcessSeconds("dd", {"if=" + path, "of=/dev/null", "bs=1M"}, {"LC_ALL=C"});
            const double yearsReadRate = megabytes(yearsBytes) / ddAll;
            report("all_years_read_limit_dd", yearsReadRate, "MB/s");
            report("scan_all_years_vs_read_limit", yearsRate / yearsReadRate, "", 2);
            QProcess aloneYears;
            aloneYears.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--list-all-years"), yearsFolder});
            if (aloneYears.waitForFinished(-1))
                std::fputs(aloneYears.readAllStandardOutput().constData(), stdout);
            for (const QString& path : yearFiles)
                QFile::remove(path);
        }

        report("cli_vs_grep", cliSearchRate / grepRate, "", 2);
        report("cli_vs_rg", cliSearchRate / rgRate, "", 2);
        report("scan_vs_rg", memoRate / rgRate, "", 2);
        report("scan_vs_read_limit", memoRate / readRate, "", 2);
        report("scan_vs_grep", memoRate / grepRate, "", 2);
    }
    return 0;
}
