// The page-report engine on its own: pagination of a breaking data band, cut lines, the date
// expression, preparing again, and printing through the dialog into PDF files read back by pdftotext.

#include "../support/pdftext.h"
#include "../support/scriptedprint.h"

#include "report/report.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using report::Band;
using report::mm;
using report::Report;

namespace {

constexpr double kPitch = 12.822;

// A summary-like report: A4 landscape, a title bar, a breaking data band and a date bar.
std::unique_ptr<Report> makeReport() {
    auto r = std::make_unique<Report>(QStringLiteral("Prova"));
    r->page().orientation = QPageLayout::Landscape;
    Band* title = r->addBand(QStringLiteral("ReportTitle"), Band::Kind::Title, mm(8));
    report::Memo* t = title->addMemo(QStringLiteral("txtTitolo"), QRectF(mm(2), mm(1), mm(273), mm(5)));
    t->setText(QStringLiteral("Titolo della prova"));
    t->font = QFont(QStringLiteral("DejaVu Sans"), 9, QFont::Bold);
    t->fillColour = QColor(0x70, 0x80, 0x90);
    t->textColour = Qt::white;
    t->alignment = Qt::AlignCenter;
    Band* data = r->addBand(QStringLiteral("MasterData"), Band::Kind::Data, mm(28));
    data->setCanBreak(true);
    report::Memo* lines = data->addMemo(QStringLiteral("txtRiepilogo"), QRectF(mm(3), 0, mm(273), mm(28)));
    lines->font = QFont(QStringLiteral("Liberation Mono"), 8);
    lines->setLineHeight(kPitch);
    Band* footer = r->addBand(QStringLiteral("Footer"), Band::Kind::Footer, mm(8));
    report::Memo* date = footer->addMemo(QStringLiteral("txtPagina"), QRectF(mm(3), mm(2), mm(272), mm(5)));
    date->setText(QStringLiteral("Stampata il [DATE]"));
    date->expressions = true;
    date->font = QFont(QStringLiteral("DejaVu Sans"), 8, QFont::Bold);
    date->alignment = Qt::AlignCenter;
    return r;
}

QString rowText(int i) {
    return QStringLiteral("Riga %1 del riepilogo").arg(i, 4, 10, QLatin1Char('0'));
}

void setLines(Report& r, const QStringList& lines) {
    report::Memo* memo = r.findMemo(QStringLiteral("txtRiepilogo"));
    memo->clearLines();
    for (const QString& line : lines)
        memo->appendLine(line);
    memo->setHeight(memo->lineCount() * kPitch);
    r.findBand(QStringLiteral("MasterData"))->setHeight(memo->height() + 10);
}

QStringList numberedLines(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << rowText(i);
    return lines;
}

// Prints the prepared report into `pdf` through the scripted dialog.
report::PrintOutcome printInto(const Report& r, const QString& pdf) {
    ScriptedPrint print;
    print.printInto(pdf);
    return r.print(nullptr);
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void findObjects();
    void pagination_data();
    void pagination();
    void longLineIsCutNotWrapped();
    void dateExpression();
    void prepareAgainDiscardsPages();
    void printDialogAnswers();
};

void TestReport::findObjects() {
    auto r = makeReport();
    QVERIFY(r->findBand(QStringLiteral("MasterData")));
    QVERIFY(r->findMemo(QStringLiteral("txtTitolo")));
    QVERIFY(!r->findMemo(QStringLiteral("MasterData"))); // a band is no memo
    QVERIFY(!r->findBand(QStringLiteral("txtRiepilogo")));
    QVERIFY(!r->findObject(QStringLiteral("nessuno")));
    report::Memo* m = r->findMemo(QStringLiteral("txtRiepilogo"));
    m->setText(QStringLiteral("uno\r\ndue\ntre"));
    QCOMPARE(m->lineCount(), 3);
    m->appendLine(QStringLiteral("quattro"));
    QCOMPARE(m->lines().last(), QStringLiteral("quattro"));
    m->clearLines();
    QCOMPARE(m->lineCount(), 0);
}

void TestReport::pagination_data() {
    // The body is 190 mm (718.1 units) high; the title bar takes 30.2 units and the date bar 30.2; each
    // line 12.822 and the data band 10 more: the first page holds 53 lines, a later page 56, and the
    // date bar fits beside at most 50 lines.
    QTest::addColumn<int>("lines");
    QTest::addColumn<QList<int>>("perPage"); // lines printed on each page
    QTest::newRow("empty data band") << 0 << QList<int>{0};
    QTest::newRow("exactly one page") << 50 << QList<int>{50};
    QTest::newRow("date bar alone on the next page") << 51 << QList<int>{51, 0};
    QTest::newRow("one line more than a page") << 54 << QList<int>{53, 1};
    QTest::newRow("three pages") << 160 << QList<int>{53, 56, 51};
}

void TestReport::pagination() {
    QFETCH(int, lines);
    QFETCH(QList<int>, perPage);
    auto r = makeReport();
    setLines(*r, numberedLines(lines));
    r->prepare(QDate(2021, 3, 3));
    QCOMPARE(r->pageCount(), perPage.size());

    const QString pdf = dir.filePath(QStringLiteral("pagine.pdf"));
    QCOMPARE(printInto(*r, pdf), report::PrintOutcome::Printed);
    QCOMPARE(pdf::pageCount(pdf), perPage.size());
    QCOMPARE(pdf::info(pdf, QStringLiteral("Title")), QStringLiteral("Prova"));
    const QStringList pages = pdf::pageTexts(pdf);
    QCOMPARE(pages.size(), perPage.size());

    int next = 1;
    for (int p = 0; p < pages.size(); ++p) {
        QStringList expected;
        if (p == 0)
            expected << QStringLiteral("Titolo della prova");
        for (int i = 0; i < perPage[p]; ++i)
            expected << rowText(next++);
        if (p == pages.size() - 1)
            expected << QStringLiteral("Stampata il 03/03/2021");
        QCOMPARE(pdf::lines(pages[p]), expected);
    }
}

void TestReport::longLineIsCutNotWrapped() {
    auto r = makeReport();
    // 300 characters of 1.69 mm each in a memo 273 mm wide: about 161 fit.
    const QString longLine = QStringLiteral("INIZIO") + QString(290, QLatin1Char('x')) + QStringLiteral("FINE");
    setLines(*r, {longLine, QStringLiteral("dopo")});
    r->prepare();
    const QString pdf = dir.filePath(QStringLiteral("lunga.pdf"));
    QCOMPARE(printInto(*r, pdf), report::PrintOutcome::Printed);
    const QStringList lines = pdf::lines(pdf::pageTexts(pdf).value(0));
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[1].startsWith(QStringLiteral("INIZIOxxx")));
    QVERIFY2(lines[1].size() >= 155 && lines[1].size() <= 161, qPrintable(QString::number(lines[1].size())));
    QVERIFY(!lines.join(QLatin1Char(' ')).contains(QStringLiteral("FINE")));
    QCOMPARE(lines[2], QStringLiteral("dopo")); // nothing wrapped onto a line of its own
}

void TestReport::dateExpression() {
    auto r = makeReport();
    // A listed line that happens to read [DATE] is the user's text and prints as it is.
    setLines(*r, {QStringLiteral("Articolo [DATE]")});
    r->prepare(QDate(2021, 3, 3));
    const QString pdf = dir.filePath(QStringLiteral("data.pdf"));
    QCOMPARE(printInto(*r, pdf), report::PrintOutcome::Printed);
    QCOMPARE(pdf::lines(pdf::pageTexts(pdf).value(0)),
             (QStringList{"Titolo della prova", "Articolo [DATE]", "Stampata il 03/03/2021"}));
    // The definition keeps the expression for the next preparation.
    QCOMPARE(r->findMemo(QStringLiteral("txtPagina"))->text(), QStringLiteral("Stampata il [DATE]"));
    r->prepare(QDate(1999, 12, 31));
    QCOMPARE(printInto(*r, pdf), report::PrintOutcome::Printed);
    QVERIFY(pdf::pageTexts(pdf).value(0).contains(QStringLiteral("Stampata il 31/12/1999")));
}

void TestReport::prepareAgainDiscardsPages() {
    auto r = makeReport();
    setLines(*r, numberedLines(160));
    r->prepare();
    QCOMPARE(r->pageCount(), 3);
    // The prepared pages keep what was prepared, whatever happens to the definition meanwhile.
    setLines(*r, {QStringLiteral("sola riga")});
    const QString pdf = dir.filePath(QStringLiteral("ancora.pdf"));
    QCOMPARE(printInto(*r, pdf), report::PrintOutcome::Printed);
    QCOMPARE(pdf::pageCount(pdf), 3);

    r->prepare();
    QCOMPARE(r->pageCount(), 1);
    QCOMPARE(printInto(*r, pdf), report::PrintOutcome::Printed);
    const QStringList pages = pdf::pageTexts(pdf);
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages[0].contains(QStringLiteral("sola riga")));
    QVERIFY(!pages[0].contains(QStringLiteral("Riga 0001")));
}

void TestReport::printDialogAnswers() {
    auto r = makeReport();
    setLines(*r, numberedLines(160));
    r->prepare();
    const QString pdf = dir.filePath(QStringLiteral("scelta.pdf"));
    QFile::remove(pdf);

    ScriptedPrint print;
    print.cancelNext();
    QCOMPARE(r->print(nullptr), report::PrintOutcome::Cancelled);
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(print.asked.size(), 1);
    QCOMPARE(print.asked[0].docName, QStringLiteral("Prova")); // the job's name
    QCOMPARE(print.asked[0].pageCount, 3);

    // A page range prints those pages only.
    print.printNext({pdf, 2, 2, 1});
    QCOMPARE(r->print(nullptr), report::PrintOutcome::Printed);
    QStringList pages = pdf::pageTexts(pdf);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pdf::lines(pages[0]).first(), rowText(54));

    // A PDF file makes no copies itself: each copy is painted, collated.
    print.printNext({pdf, 0, 0, 2});
    QCOMPARE(r->print(nullptr), report::PrintOutcome::Printed);
    pages = pdf::pageTexts(pdf);
    QCOMPARE(pages.size(), 6);
    QVERIFY(pages[3].contains(QStringLiteral("Titolo della prova")));

    // A file that cannot be written is a failure, not a print.
    print.printInto(dir.filePath(QStringLiteral("manca/cartella/scelta.pdf")));
    QCOMPARE(r->print(nullptr), report::PrintOutcome::Failed);
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
