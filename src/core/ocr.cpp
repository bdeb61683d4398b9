/*
 * Turns an image or a PDF into text by running external programs one QProcess at a time, where
 * stepFinished picks the next step from the one that ended. A PDF runs pdftotext first. When that
 * text layer has too few letters, Tesseract's language list is checked, then each page is rendered
 * by pdftoppm into a temporary folder and recognised. The page texts gather in m_read until
 * recogniseNext finds no page left and tidies them. An image skips the text layer and the
 * rendering, and every outcome passes through fail or succeed, which call stop before finished is
 * emitted.
 */
#include "ocr.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace ocr {

const QString kNoTesseract =
    QStringLiteral("manca il programma Tesseract, che legge il testo delle immagini: installare il pacchetto Debian "
                   "\"tesseract-ocr\" con i dati della lingua italiana, \"tesseract-ocr-ita\"");
const QString kNoItalian = QStringLiteral("Tesseract non ha i dati della lingua italiana: installare il pacchetto "
                                          "Debian \"tesseract-ocr-ita\"");

namespace {

const QString kTesseract = QStringLiteral("tesseract");
const QString kPdfToText = QStringLiteral("pdftotext");
const QString kPdfToPpm = QStringLiteral("pdftoppm");
const QString kPageStem = QStringLiteral("pagina");

// One lookup for the whole process, built on first use; while it holds no function, findProgram
// searches the system path instead.
ProgramLookup& lookup() {
    static ProgramLookup current;
    return current;
}

// The last line a program wrote on its error stream, which says what went wrong.
QString lastLine(const QByteArray& stream) {
    // Split with empty pieces dropped, then scanned from the end so that a blank-only last line is
    // skipped: for "a\nb\n  \n" the result is "b".
    const QStringList lines = QString::fromLocal8Bit(stream).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (!lines[i].trimmed().isEmpty())
            return lines[i].trimmed();
    return QString();
}

} // namespace

QString noPoppler(const QString& program) {
    return QStringLiteral("manca il programma %1, che legge i PDF: installare il pacchetto Debian \"poppler-utils\"")
        .arg(program);
}

// The suffix is what follows the last dot, lower-cased: "Scan.TIFF" is an image, "a.tar.pdf" a
// PDF, and "README" or "x." neither.
Kind kindOf(QStringView fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return Kind::None;
    const QString suffix = fileName.mid(dot + 1).toString().toLower();
    static const QStringList images{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                    QStringLiteral("tif"), QStringLiteral("tiff")};
    if (images.contains(suffix))
        return Kind::Image;
    if (suffix == QLatin1String("pdf"))
        return Kind::Pdf;
    return Kind::None;
}

void setProgramLookup(ProgramLookup l) {
    lookup() = std::move(l);
}

QString findProgram(const QString& program) {
    // A lookup that is set answers alone, even with an empty path; only without one is the
    // executable searched on the system path.
    if (lookup())
        return lookup()(program);
    return QStandardPaths::findExecutable(program);
}

QString tidied(const QString& raw) {
    QString s = raw;
    // CRLF is replaced before a lone CR so that a Windows line end gives one break, not two; a
    // form feed becomes an empty line, which the loop below takes as the end of a paragraph.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    s.replace(QLatin1Char('\f'), QLatin1String("\n\n"));
    // A font's ligatures (ff, fi, fl...) come out of a PDF's text as one character: the letters they join.
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s[i].unicode() >= 0xFB00 && s[i].unicode() <= 0xFB06) {
            // Compatibility normalisation spells the ligature out in its letters, and the index
            // then skips them, so U+FB03 becomes "ffi" and the scan goes on after its i.
            const QString letters = QString(s[i]).normalized(QString::NormalizationForm_KC);
            s.replace(i, 1, letters);
            i += letters.size() - 1;
        }
    QStringList paragraphs;
    QString current;
    // Each line is simplified (inner blanks collapsed, ends trimmed) and added to current; an
    // empty line closes the paragraph being built, and a run of empty lines adds nothing more.
    for (const QString& rawLine : s.split(QLatin1Char('\n'))) {
        const QString line = rawLine.simplified();
        if (line.isEmpty()) {
            if (!current.isEmpty())
                paragraphs.append(current);
            current.clear();
        } else if (current.isEmpty()) {
            current = line;
        } else if (current.size() >= 2 && current.endsWith(QLatin1Char('-')) &&
                   current[current.size() - 2].isLetter() && line[0].isLower()) {
            current.chop(1); // "cit-" and "tà" are one word
            current += line;
        } else {
            // Any other line break inside a paragraph becomes one space, so a hyphen after a digit
            // or before a capital stays: "1990-" then "2000" gives "1990- 2000".
            current += QLatin1Char(' ') + line;
        }
    }
    if (!current.isEmpty())
        paragraphs.append(current);
    return paragraphs.join(QLatin1Char('\n'));
}

bool hasRealText(const QString& layer, int pages) {
    qsizetype letters = 0;
    for (QChar c : layer)
        if (c.isLetter())
            ++letters;
    // Pages below 1 count as 1, so a 3-page layer needs 60 letters and an empty layer never
    // passes.
    return letters >= 20 * qsizetype(std::max(pages, 1));
}

FieldFit intoField(const QString& current, const QString& read, bool append, const FieldSpec& field) {
    QString joined = read;
    if (append && !current.isEmpty())
        joined = current + (current.endsWith(QLatin1Char('\n')) ? QStringLiteral("\n") : QStringLiteral("\n\n")) + read;
    // The number of characters that fit comes from fittingLength against width - 1; whatever lies
    // past it is dropped and reported as cut.
    const qsizetype fits = fittingLength(joined, field.width - 1, field);
    return FieldFit{joined.left(fits), fits < joined.size()};
}

// ---- the reader

Reader::Reader(QObject* parent) : QObject(parent) {}

Reader::~Reader() {
    // A running child is killed and disconnected before the reader goes.
    stop();
}

bool Reader::start(const QString& path, QString* error) {
    // Called first so that a reading still under way is killed and its rendered pages removed
    // before this reading's state is reset.
    stop();
    // Absolute, so that no name is ever taken by a program for one of its options ("-x.png").
    m_path = QFileInfo(path).absoluteFilePath();
    m_kind = kindOf(path);
    m_page = 0;
    m_pageCount = 0;
    m_read.clear();
    m_text.clear();
    m_error.clear();
    const QFileInfo file(path);
    auto refuse = [error](const QString& cause) {
        if (error)
            *error = cause;
        return false;
    };
    if (m_kind == Kind::None)
        return refuse(QStringLiteral("%1 non è un'immagine PNG, JPEG o TIFF né un PDF").arg(file.fileName()));
    if (!file.isFile() || !file.isReadable())
        return refuse(QStringLiteral("il file %1 non esiste o non è leggibile").arg(path));
    // An image goes straight to the language check; a PDF first needs pdftotext, and its absence
    // is reported here rather than through finished.
    if (m_kind == Kind::Image)
        return startRecognising(error);
    const QString pdfToText = findProgram(kPdfToText);
    if (pdfToText.isEmpty())
        return refuse(noPoppler(kPdfToText));
    // The text layer first: a PDF made from a text needs no reading of pictures.
    run(Step::TextLayer, pdfToText, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // True only means that the first program was launched; the outcome comes later through
    // finished.
    return true;
}

bool Reader::startRecognising(QString* error) {
    const QString tesseract = findProgram(kTesseract);
    if (tesseract.isEmpty()) {
        if (error)
            *error = kNoTesseract;
        return false;
    }
    // Tesseract without its Italian data would read Italian badly or not at all.
    run(Step::Languages, tesseract, {QStringLiteral("--list-langs")});
    return true;
}

void Reader::run(Step step, const QString& program, const QStringList& arguments) {
    // The previous step's process is disconnected and deleted later rather than at once, because
    // run is called from inside that process's own finished handler.
    if (m_process) {
        m_process->disconnect(this);
        m_process->deleteLater();
    }
    m_step = step;
    m_program = program;
    // The process is the reader's child object, so at the latest it is deleted along with the
    // reader.
    m_process = new QProcess(this);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // One page at a time on one core: the program stays responsive and other work goes on.
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    m_process->setProcessEnvironment(environment);
    connect(m_process, &QProcess::finished, this, &Reader::stepFinished);
    connect(m_process, &QProcess::errorOccurred, this, &Reader::stepFailed);
    m_running = true;
    // A program that cannot start reports through stepFailed, once the caller's loop runs.
    m_process->start(program, arguments, QIODevice::ReadOnly);
}

void Reader::stepFailed(QProcess::ProcessError failure) {
    if (failure != QProcess::FailedToStart)
        return; // a crash or a kill ends in stepFinished
    fail(QStringLiteral("impossibile avviare %1 (%2)").arg(m_program, m_process->errorString()));
}

QString Reader::childFailure(const QString& cause) const {
    // Only the file names of the program and of the file are shown; a cause "x" makes the text end
    // in " (x)", and an empty cause makes it end at the file name.
    const QString name = QFileInfo(m_program).fileName();
    return QStringLiteral("%1 non è riuscito a leggere %2%3")
        .arg(name, QFileInfo(m_path).fileName(), cause.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(cause));
}

void Reader::stepFinished(int exitCode, QProcess::ExitStatus status) {
    // Both streams are read whole once the program has ended: standard output for the step's
    // result, the error stream for a cause.
    const QByteArray out = m_process->readAllStandardOutput();
    const QByteArray err = m_process->readAllStandardError();
    // A crash, a kill or a nonzero exit fails the whole reading; the cause is the last non-blank
    // error line, otherwise the exit code, or "interrotto" when the exit was not normal.
    if (status != QProcess::NormalExit || exitCode != 0) {
        QString cause = lastLine(err);
        if (cause.isEmpty())
            cause = status == QProcess::NormalExit ? QStringLiteral("stato di uscita %1").arg(exitCode)
                                                   : QStringLiteral("interrotto");
        fail(childFailure(cause));
        return;
    }
    QString error;
    switch (m_step) {
    case Step::TextLayer: {
        const QString layer = QString::fromUtf8(out);
        // pdftotext ends every page with a form feed.
        m_pageCount = std::max(1, int(layer.count(QLatin1Char('\f'))));
        if (hasRealText(layer, m_pageCount)) {
            m_text = tidied(layer);
            succeed();
            return;
        }
        // pdftoppm is checked before falling back to recognition, so that its absence is reported
        // at once and not after Tesseract's language check.
        if (findProgram(kPdfToPpm).isEmpty()) {
            fail(noPoppler(kPdfToPpm));
            return;
        }
        if (!startRecognising(&error))
            fail(error);
        return;
    }
    case Step::Languages: {
        // The list goes to the output stream in Tesseract 5, to the error stream in older ones.
        const QStringList lines = QString::fromUtf8(out + '\n' + err).split(QLatin1Char('\n'));
        bool italian = false;
        // A line counts only when it is exactly "ita" once trimmed, so a name such as "ita_old"
        // does not pass.
        for (const QString& line : lines)
            italian = italian || line.trimmed() == QLatin1String("ita");
        if (!italian) {
            fail(kNoItalian);
            return;
        }
        // An image is one page; a PDF keeps the page count that pdftotext gave through its form
        // feeds.
        if (m_kind == Kind::Image)
            m_pageCount = 1;
        if (!recogniseNext(&error))
            fail(error);
        return;
    }
    case Step::Render: {
        // The rendered page is found by its stem and extension, whatever digits pdftoppm adds to
        // the name; the folder holds only this page, since the previous one was removed after it
        // was read.
        const QStringList rendered =
            QDir(m_pages->path()).entryList({kPageStem + QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        if (rendered.isEmpty()) {
            fail(childFailure(QStringLiteral("nessuna pagina prodotta")));
            return;
        }
        const QString image = m_pages->filePath(rendered.first());
        // Tesseract reads the picture with its Italian data and writes the text to standard
        // output, which the Recognise step collects.
        run(Step::Recognise, findProgram(kTesseract),
            {image, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("ita")});
        return;
    }
    case Step::Recognise:
        // The pages are kept apart and later joined by form feeds, which tidied turns into
        // paragraph breaks.
        m_read.append(QString::fromUtf8(out));
        if (m_kind == Kind::Pdf) // the page's picture is done with; the next takes its place
            for (const QString& name : QDir(m_pages->path()).entryList(QDir::Files))
                QFile::remove(m_pages->filePath(name));
        if (!recogniseNext(&error))
            fail(error);
        return;
    }
}

bool Reader::recogniseNext(QString* error) {
    // Reached once m_page has caught up with m_pageCount: for 3 pages, calls one to three start
    // pages 1, 2 and 3, and the fourth call tidies the text and succeeds.
    if (m_page >= m_pageCount) {
        m_text = tidied(m_read.join(QLatin1Char('\f')));
        succeed();
        return true;
    }
    ++m_page;
    emit progress(m_page, m_pageCount);
    if (m_kind == Kind::Image) {
        run(Step::Recognise, findProgram(kTesseract),
            {m_path, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("ita")});
        return true;
    }
    if (!m_pages) {
        // The temporary folder is made for the first rendered page and lasts until stop removes it
        // along with its contents.
        m_pages = std::make_unique<QTemporaryDir>();
        if (!m_pages->isValid()) {
            if (error)
                *error = QStringLiteral("impossibile creare una cartella temporanea per le pagine (%1)")
                             .arg(m_pages->errorString());
            return false;
        }
    }
    const QString page = QString::number(m_page);
    // Page m_page alone (first and last both set to it) is rendered at 300 dpi as PNG into the
    // temporary folder, under the page stem.
    run(Step::Render, findProgram(kPdfToPpm),
        {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-f"), page,
         QStringLiteral("-l"), page, m_path, m_pages->filePath(kPageStem)});
    return true;
}

void Reader::fail(const QString& error) {
    // Stopped before the signal, so that isRunning is false and no child is left by the time
    // finished is seen.
    stop();
    m_error = error;
    emit finished(false);
}

void Reader::succeed() {
    stop();
    emit finished(true);
}

void Reader::cancel() {
    // Unlike fail and succeed it emits nothing, so the caller hears no finished after a cancel.
    stop();
}

void Reader::stop() {
    // Disconnected before the kill so that the finished signal the kill brings never reaches
    // stepFinished; the wait is capped at five seconds, and deletion is deferred because stop can
    // run from within this process's own signal handler.
    if (m_process) {
        QProcess* process = m_process;
        m_process = nullptr;
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
        process->deleteLater();
    }
    // Dropping the temporary folder deletes it together with any rendered page still in it.
    m_pages.reset();
    m_running = false;
}

bool readText(const QString& path, QString* text, QString* error) {
    Reader reader;
    QEventLoop loop;
    bool ok = false;
    // The loop quits on the reader's one finished signal, and only after that are the text or the
    // cause copied out; a start that fails returns before the loop runs, with its cause already in
    // error.
    QObject::connect(&reader, &Reader::finished, &loop, [&](bool good) {
        ok = good;
        loop.quit();
    });
    if (!reader.start(path, error))
        return false;
    loop.exec();
    if (!ok) {
        if (error)
            *error = reader.error();
        return false;
    }
    if (text)
        *text = reader.text();
    return true;
}

} // namespace ocr
