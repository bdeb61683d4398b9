#pragma once
// Reading a scanned clipping into text: an image (PNG, JPEG, TIFF) goes through Tesseract with its
// Italian data; a PDF gives its own text layer when it has one (pdftotext), otherwise each page is
// rendered at 300 dpi (pdftoppm) and read like an image. The programs run as child processes, one at
// a time, without blocking the caller's event loop; a cancel kills the one running.

#include "cardlayout.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>

class QTemporaryDir;

namespace ocr {

enum class Kind { None, Image, Pdf };

// What a file is by its extension (case does not matter): an image Tesseract reads, a PDF, or neither.
Kind kindOf(QStringView fileName);
inline bool isReadable(QStringView fileName) {
    return kindOf(fileName) != Kind::None;
}

// Where a program is found: its full path, or empty when it is not installed. The system's search path
// by default; tests put a stand-in in its place or make a program missing. An empty lookup restores
// the system's.
using ProgramLookup = std::function<QString(const QString& program)>;
void setProgramLookup(ProgramLookup lookup);
QString findProgram(const QString& program);

// The causes a reading fails with when a program or the Italian data are not installed; each names the
// Debian package that brings them.
extern const QString kNoTesseract;
extern const QString kNoItalian;
QString noPoppler(const QString& program); // pdftotext, pdftoppm

// The text as the card wants it: the lines of one paragraph joined by a space (a word broken by a
// hyphen at the end of a line joined whole), blanks collapsed, one line break between paragraphs,
// nothing blank around. A page break counts as a paragraph break.
QString tidied(const QString& raw);

// True when a PDF's text layer holds real text (on average at least 20 letters a page) rather than
// nothing, a page number or a scanner's stamp.
bool hasRealText(const QString& layer, int pages);

// A read text put into a memo field that already holds `current`: in place of it, or after it with a
// blank line between. Cut to what the field holds (width - 1 bytes as the card stores them); `cut`
// tells whether anything was left out.
struct FieldFit {
    QString text;
    bool cut = false;
};
FieldFit intoField(const QString& current, const QString& read, bool append, const FieldSpec& field);

// Reads one file through the programs, in the background. One reading per reader at a time.
class Reader : public QObject {
    Q_OBJECT
public:
    explicit Reader(QObject* parent = nullptr);
    ~Reader() override;

    // Starts reading `path`. False, with the cause in `error`, when it cannot even start (no such file,
    // not an image or a PDF, a program missing); otherwise finished() follows, unless cancelled.
    bool start(const QString& path, QString* error);
    // Stops the reading: the running program is killed and finished() never comes.
    void cancel();
    bool isRunning() const { return m_running; }

    // After finished(true): the text read, tidied (empty when the file holds none).
    const QString& text() const { return m_text; }
    // After finished(false): the cause.
    const QString& error() const { return m_error; }

signals:
    // Page `page` of `pages` is being read (both 0 while the page count is not known yet).
    void progress(int page, int pages);
    void finished(bool ok);

private:
    enum class Step { TextLayer, Languages, Render, Recognise };
    void run(Step step, const QString& program, const QStringList& arguments);
    void stepFinished(int exitCode, QProcess::ExitStatus status);
    void stepFailed(QProcess::ProcessError failure);
    bool recogniseNext(QString* error);
    bool startRecognising(QString* error);
    void fail(const QString& error);
    void succeed();
    void stop();
    // The running program's failure on the file, with the cause it gave.
    QString childFailure(const QString& cause) const;

    QString m_path;
    Kind m_kind = Kind::None;
    Step m_step = Step::TextLayer;
    bool m_running = false;
    QProcess* m_process = nullptr;
    QString m_program;
    std::unique_ptr<QTemporaryDir> m_pages;
    int m_page = 0;
    int m_pageCount = 0;
    QStringList m_read; // the text of each page read so far
    QString m_text;
    QString m_error;
};

// Reads `path` to the end, waiting in a local event loop: for the command line.
bool readText(const QString& path, QString* text, QString* error);

} // namespace ocr
