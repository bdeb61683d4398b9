// Reading scanned clippings into text: a page drawn here at 300 dpi, saved as a PNG and as a PDF that
// holds only its picture, goes through Tesseract and gives back the paragraph; a PDF made from text
// gives its text layer without Tesseract; missing programs and data are named by their Debian package;
// a cancel kills the program that runs; the text goes into the card's Testo cut to what it holds.
#include "core/cardlayout.h"
#include "core/ocr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

const QString kParagraph = QStringLiteral(
    "La città è più bella già all'alba: perché le strade sono vuote e il caffè è ancora caldo. Così comincia "
    "l'articolo del cronista, scritto a mano nella redazione di via Garibaldi. Nessuno ricorda più quando è nata "
    "l'abitudine di leggere il giornale al bar, ma è una tradizione che resiste: l'edicola apre alle sei e alle "
    "sette le copie del quotidiano sono già finite. Il sindaco ha promesso che entro l'estate la piazza tornerà "
    "ai pedoni, e che la libertà di passeggiare sarà di nuovo una virtù cittadina.");

constexpr int kDpi = 300;

// The words of a text: its runs of letters and digits, accents and case kept.
QStringList wordsOf(const QString& text) {
    QStringList words;
    QString word;
    for (QChar c : text) {
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// How many words of `expected` come back exactly and in order in `read` (their longest common run).
qsizetype wordsFound(const QStringList& expected, const QStringList& read) {
    std::vector<qsizetype> previous(size_t(read.size() + 1), 0), current(previous.size(), 0);
    for (const QString& e : expected) {
        for (qsizetype j = 0; j < read.size(); ++j)
            current[size_t(j + 1)] =
                e == read[j] ? previous[size_t(j)] + 1 : std::max(previous[size_t(j + 1)], current[size_t(j)]);
        std::swap(previous, current);
    }
    return previous.back();
}

// A stand-in for Tesseract: a shell script that answers --list-langs with `languages` and otherwise
// does what `reading` says.
QString standIn(const QTemporaryDir& dir, const QString& languages, const QString& reading) {
    const QString path = dir.filePath(QStringLiteral("tesseract"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    script.write(QStringLiteral("#!/bin/sh\n"
                                "if [ \"$1\" = --list-langs ]; then\n"
                                "  printf 'List of available languages in \"/x/\" (2):\\n%1'\n"
                                "  exit 0\n"
                                "fi\n"
                                "%2\n")
                     .arg(languages, reading)
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

struct Outcome {
    bool started = false;
    bool ok = false;
    QString text;
    QString error;
    QList<QList<QVariant>> progress;
};

// Reads a file to the end through a reader, as the window does.
Outcome readThrough(const QString& path) {
    Outcome o;
    ocr::Reader reader;
    QSignalSpy done(&reader, &ocr::Reader::finished);
    QSignalSpy pages(&reader, &ocr::Reader::progress);
    o.started = reader.start(path, &o.error);
    if (!o.started)
        return o;
    if (!done.wait(120000))
        qFatal("the reading of %s did not end", qPrintable(path));
    o.ok = done.first().first().toBool();
    o.text = reader.text();
    if (!o.ok)
        o.error = reader.error();
    for (const QList<QVariant>& p : pages)
        o.progress.append(p);
    return o;
}

} // namespace

class TestOcr : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_png;     // the page as a picture
    QString m_scan;    // the same page in a PDF with no text in it, only the picture
    QString m_textPdf; // the paragraph written into a PDF as text

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // One page, drawn once: a column of 16 cm at 300 dpi in a 12-point serif, black on white.
        QImage page(2100, 1250, QImage::Format_Grayscale8);
        page.fill(Qt::white);
        page.setDotsPerMeterX(int(kDpi / 0.0254 + 0.5));
        page.setDotsPerMeterY(int(kDpi / 0.0254 + 0.5));
        {
            QPainter painter(&page);
            QFont font(QStringLiteral("DejaVu Serif"));
            font.setPixelSize(12 * kDpi / 72);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QRect(150, 150, 1800, 1000), Qt::TextWordWrap, kParagraph);
        }
        m_png = m_dir.filePath(QStringLiteral("ritaglio.png"));
        QVERIFY(page.save(m_png));

        m_scan = m_dir.filePath(QStringLiteral("scansione.pdf"));
        {
            QPdfWriter pdf(m_scan);
            pdf.setResolution(kDpi);
            pdf.setPageSize(
                QPageSize(QSizeF(page.width() * 25.4 / kDpi, page.height() * 25.4 / kDpi), QPageSize::Millimeter));
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter(&pdf);
            painter.drawImage(QRect(0, 0, page.width(), page.height()), page);
        }

        m_textPdf = m_dir.filePath(QStringLiteral("articolo.pdf"));
        {
            QPdfWriter pdf(m_textPdf);
            pdf.setResolution(kDpi);
            QPainter painter(&pdf);
            QFont font(QStringLiteral("DejaVu Serif"));
            font.setPointSize(12);
            painter.setFont(font);
            painter.drawText(QRect(0, 0, 1800, 1500), Qt::TextWordWrap, kParagraph);
        }
    }
    void cleanup() { ocr::setProgramLookup({}); }

    // The drawn page comes back through Tesseract, from the picture and from the PDF that holds only the
    // picture (rendered again by pdftoppm): at least 95 % of its words exactly, accents and all.
    void scannedPageRead_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("PNG") << "ritaglio.png";
        QTest::newRow("PDF without text") << "scansione.pdf";
    }
    void scannedPageRead() {
        QFETCH(QString, file);
        const Outcome o = readThrough(m_dir.filePath(file));
        QVERIFY2(o.started && o.ok, qPrintable(o.error));
        const QStringList expected = wordsOf(kParagraph);
        const qsizetype found = wordsFound(expected, wordsOf(o.text));
        QVERIFY2(found * 100 >= expected.size() * 95,
                 qPrintable(QStringLiteral("%1 of %2 words: %3").arg(found).arg(expected.size()).arg(o.text)));
        // The page went through the reading of pictures, one page of one.
        QCOMPARE(o.progress, (QList<QList<QVariant>>{{1, 1}}));
        // One paragraph: the printed lines are joined.
        QVERIFY2(!o.text.contains(QLatin1Char('\n')), qPrintable(o.text));
    }

    // A scanned PDF of several pages: each page rendered and read in turn, progress told page by page,
    // the pages' texts one paragraph each, and the rendered pages gone afterwards.
    void pagesReadInTurn() {
        QTemporaryDir bin;
        const QString fake = standIn(bin, QStringLiteral("ita\\n"), QStringLiteral("echo \"$1\""));
        ocr::setProgramLookup([&](const QString& program) {
            return program == QLatin1String("tesseract") ? fake : QStandardPaths::findExecutable(program);
        });
        const QString scans = m_dir.filePath(QStringLiteral("due pagine.pdf"));
        {
            QImage blank(600, 300, QImage::Format_Grayscale8);
            blank.fill(Qt::white);
            QPdfWriter pdf(scans);
            pdf.setResolution(kDpi);
            QPainter painter(&pdf);
            painter.drawImage(QRect(0, 0, blank.width(), blank.height()), blank);
            pdf.newPage();
            painter.drawImage(QRect(0, 0, blank.width(), blank.height()), blank);
        }
        // A reader that lives on (as the attachment window's does) keeps no rendered page once done.
        ocr::Reader reader;
        QSignalSpy done(&reader, &ocr::Reader::finished);
        QSignalSpy progress(&reader, &ocr::Reader::progress);
        QString error;
        QVERIFY2(reader.start(scans, &error), qPrintable(error));
        QVERIFY(done.wait(60000));
        QVERIFY2(done.first().first().toBool(), qPrintable(reader.error()));
        QCOMPARE(QList<QList<QVariant>>(progress.begin(), progress.end()), (QList<QList<QVariant>>{{1, 2}, {2, 2}}));
        const QStringList pages = reader.text().split(QLatin1Char('\n'));
        QCOMPARE(pages.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(pages[i].endsWith(QStringLiteral("-%1.png").arg(i + 1)), qPrintable(pages[i]));
            QVERIFY2(!QFileInfo(pages[i]).absoluteDir().exists(), qPrintable(pages[i]));
        }
    }

    // A PDF made from text gives its text layer whole, without Tesseract (here missing altogether).
    void textLayerReadWithoutTesseract() {
        ocr::setProgramLookup([](const QString& program) {
            return program == QLatin1String("tesseract") ? QString() : QStandardPaths::findExecutable(program);
        });
        const Outcome o = readThrough(m_textPdf);
        QVERIFY2(o.started && o.ok, qPrintable(o.error));
        QCOMPARE(wordsOf(o.text), wordsOf(kParagraph));
        QVERIFY(o.progress.isEmpty());
    }

    // What is missing is named by the Debian package that brings it, before or during the reading.
    void missingProgramsNamed_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("missing");   // the program the lookup does not find
        QTest::addColumn<QString>("languages"); // what the stand-in Tesseract lists ("" for the real one)
        QTest::addColumn<QString>("expected");
        QTest::newRow("no Tesseract, image") << "ritaglio.png"
                                             << "tesseract"
                                             << "" << ocr::kNoTesseract;
        QTest::newRow("no Tesseract, scanned PDF") << "scansione.pdf"
                                                   << "tesseract"
                                                   << "" << ocr::kNoTesseract;
        QTest::newRow("no Italian data") << "ritaglio.png"
                                         << ""
                                         << "eng\\nosd\\n"
                                         << ocr::kNoItalian;
        QTest::newRow("no pdftotext") << "articolo.pdf"
                                      << "pdftotext"
                                      << "" << ocr::noPoppler("pdftotext");
        QTest::newRow("no pdftoppm") << "scansione.pdf"
                                     << "pdftoppm"
                                     << "" << ocr::noPoppler("pdftoppm");
    }
    void missingProgramsNamed() {
        QFETCH(QString, file);
        QFETCH(QString, missing);
        QFETCH(QString, languages);
        QFETCH(QString, expected);
        QTemporaryDir bin;
        const QString fake = languages.isEmpty() ? QString() : standIn(bin, languages, QStringLiteral("exit 0"));
        ocr::setProgramLookup([&](const QString& program) {
            if (program == missing)
                return QString();
            if (program == QLatin1String("tesseract") && !fake.isEmpty())
                return fake;
            return QStandardPaths::findExecutable(program);
        });
        const Outcome o = readThrough(m_dir.filePath(file));
        QVERIFY(!o.ok);
        QCOMPARE(o.error, expected);
        QVERIFY(expected.contains(QLatin1String("\"tesseract-ocr")) ||
                expected.contains(QLatin1String("\"poppler-utils\"")));
    }

    // A cancel kills the program reading the page, and no result follows.
    void cancelKillsTheReading() {
        QTemporaryDir bin;
        const QString pidFile = bin.filePath(QStringLiteral("pid"));
        const QString fake =
            standIn(bin, QStringLiteral("ita\\n"), QStringLiteral("echo $$ > '%1'\nexec sleep 60").arg(pidFile));
        ocr::setProgramLookup([&](const QString&) { return fake; });
        ocr::Reader reader;
        QSignalSpy done(&reader, &ocr::Reader::finished);
        QSignalSpy pages(&reader, &ocr::Reader::progress);
        QString error;
        QVERIFY(reader.start(m_png, &error));
        QVERIFY(pages.wait(10000));
        QTRY_VERIFY(QFile(pidFile).size() > 0);
        QFile p(pidFile);
        QVERIFY(p.open(QIODevice::ReadOnly));
        const pid_t child = pid_t(p.readAll().trimmed().toInt());
        QVERIFY(child > 0);
        QCOMPARE(::kill(child, 0), 0);
        reader.cancel();
        QVERIFY(!reader.isRunning());
        QCOMPARE(::kill(child, 0), -1); // gone, and reaped
        QTest::qWait(50);
        QCOMPARE(done.count(), 0);
    }

    // Files that are not pictures or PDFs, or are not there, are refused before anything runs.
    void refusedBeforeRunning_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not a picture") << "note.txt"
                                       << "note.txt non è un'immagine PNG, JPEG o TIFF né un PDF";
        QTest::newRow("missing") << "manca.jpg"
                                 << "non esiste o non è leggibile";
    }
    void refusedBeforeRunning() {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        ocr::Reader reader;
        QString error;
        QVERIFY(!reader.start(m_dir.filePath(file), &error));
        QVERIFY2(error.contains(expected), qPrintable(error));
        QVERIFY(!reader.isRunning());
    }

    void kinds_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("png") << "a.png" << int(ocr::Kind::Image);
        QTest::newRow("JPG") << "FOTO.JPG" << int(ocr::Kind::Image);
        QTest::newRow("jpeg") << "a.b.jpeg" << int(ocr::Kind::Image);
        QTest::newRow("tif") << "a.tif" << int(ocr::Kind::Image);
        QTest::newRow("TIFF") << "a.TIFF" << int(ocr::Kind::Image);
        QTest::newRow("pdf") << "relazione.Pdf" << int(ocr::Kind::Pdf);
        QTest::newRow("doc") << "a.doc" << int(ocr::Kind::None);
        QTest::newRow("no extension") << "png" << int(ocr::Kind::None);
        QTest::newRow("png in the name") << "a.png.txt" << int(ocr::Kind::None);
    }
    void kinds() {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QCOMPARE(int(ocr::kindOf(name)), kind);
    }

    // The lines of a paragraph joined, a word split at a line's end made whole, pages and blank lines
    // between paragraphs kept as one line break.
    void tidied_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lines joined") << "La città\nè bella\n"
                                      << "La città è bella";
        QTest::newRow("paragraphs") << "Uno\ndue\n\n\n  Tre  \n"
                                    << "Uno due\nTre";
        QTest::newRow("hyphen") << "la cit-\ntà vuota"
                                << "la città vuota";
        QTest::newRow("dash kept") << "Roma -\nMilano e anti-\nFascismo"
                                   << "Roma - Milano e anti- Fascismo";
        QTest::newRow("page break") << "fine pagina\fnuova pagina\f"
                                    << "fine pagina\nnuova pagina";
        QTest::newRow("blanks") << "a \t  b\r\nc\r\n"
                                << "a b c";
        QTest::newRow("nothing") << " \n\f\n"
                                 << "";
        QTest::newRow("ligatures") << "il ca\uFB00è, la \uFB01ne, \uFB02ebile"
                                   << "il caffè, la fine, flebile";
    }
    void tidied() {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        QCOMPARE(ocr::tidied(raw), expected);
    }

    // Into Testo: in place of the card's text or after it, cut at the 5,000 bytes the field holds before
    // its zero (a line break takes two, a pair never split), and the cut said.
    void intoTesto_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("append");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("cut");
        const QString full(5000, QLatin1Char('a'));
        QTest::newRow("replace") << "vecchio"
                                 << "nuovo" << false << "nuovo" << false;
        QTest::newRow("append") << "vecchio"
                                << "nuovo" << true << "vecchio\n\nnuovo" << false;
        QTest::newRow("append after a line break") << "vecchio\n"
                                                   << "nuovo" << true << "vecchio\n\nnuovo" << false;
        QTest::newRow("append to nothing") << ""
                                           << "nuovo" << true << "nuovo" << false;
        QTest::newRow("exactly full") << "" << full << false << full << false;
        QTest::newRow("one byte over") << "" << full + "b" << false << full << true;
        QTest::newRow("accents one byte each")
            << "" << QString(4999, QChar(0xE0)) + "èù" << false << QString(4999, QChar(0xE0)) + "è" << true;
        QTest::newRow("line break not split")
            << "" << QString(4999, QLatin1Char('a')) + "\nb" << false << QString(4999, QLatin1Char('a')) << true;
        QTest::newRow("append cut") << QString(4990, QLatin1Char('x')) << "abcdefghij" << true
                                    << QString(4990, QLatin1Char('x')) + "\n\nabcdef" << true;
    }
    void intoTesto() {
        QFETCH(QString, current);
        QFETCH(QString, read);
        QFETCH(bool, append);
        QFETCH(QString, expected);
        QFETCH(bool, cut);
        const FieldSpec* testo = kArticolo.field(u"Testo");
        QVERIFY(testo);
        const ocr::FieldFit fit = ocr::intoField(current, read, append, *testo);
        QCOMPARE(fit.text, expected);
        QCOMPARE(fit.cut, cut);
        QVERIFY(fieldBytes(fit.text, *testo) <= 5000);
    }
};

QTEST_MAIN(TestOcr)
#include "tst_ocr.moc"
