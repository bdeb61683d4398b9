#include "cli.h"

#include "terminal.h"

#include "core/archivecheck.h"
#include "core/cardexport.h"
#include "core/exporttable.h"
#include "core/listing.h"
#include "core/passwordcheck.h"
#include "core/programfolder.h"
#include "core/recordfile.h"
#include "core/safefile.h"
#include "core/search.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

using namespace cli;

const char* const kName = "foliarium-cli";

const char* const kHelp = R"(Uso: foliarium-cli [opzioni] COMANDO [argomenti]

Lavora sugli archivi di Foliarium senza le finestre: quelli della cartella del programma in cui si
trova, oppure di quella data con --folder. Prima di ogni comando chiede la password di accesso sul
terminale (senza mostrarla), controllata come nella finestra di accesso, oppure la legge da un file.

Comandi:
  check                        legge ogni archivio (Autori.pro, Testate.pro, ogni anno .art) e
                               segnala per file le schede intere, una coda incompleta, i campi senza
                               byte zero e i byte che Windows-1252 non definisce; non modifica nulla
  search ARCHIVIO CAMPO=CHIAVE...
                               le schede i cui campi contengono le chiavi, con la regola e l'elenco
                               delle finestre di ricerca: una riga per scheda, in ordine di elenco;
                               senza criteri elenca tutte le schede
  show ARCHIVIO N              la scheda numero N, campo per campo
  export ARCHIVIO --format xls|csv|json
                               l'archivio intero: la cartella di lavoro delle finestre di
                               esportazione (xls), CSV secondo RFC 4180 in UTF-8, oppure JSON

ARCHIVIO è autori, testate oppure un anno di quattro cifre (gli articoli di quell'anno).
CAMPO è il nome di un campo della scheda cercato dalla finestra di ricerca, senza distinzione tra
maiuscole e minuscole: per gli articoli Titolo, DataPub, Genere, Autore, Testata, NumTestata, Testo,
Sintesi, Valutazione, Note; per gli autori Autore, Nazione, Periodo, Corrente, Generi, Biografia,
Opere, Pensiero, Capolavoro, Giudizio; per le testate Testata, Tipologia, Periodicita, Casa,
Direttore, Tiratura, Collaboratori, Email, Sito, Telefono. La chiave vale come scritta, spazi inclusi;
solo le lettere A-Z e a-z si equivalgono.

Opzioni:
  --folder CARTELLA            la cartella del programma con gli archivi e la password
  --password-file FILE         legge la password dalla prima riga di FILE (- per lo standard input)
  --number                     search: il numero della scheda e una tabulazione prima di ogni riga
  --json                       search, show: schede intere come oggetti JSON
  --format xls|csv|json        export: il formato del file
  --output FILE                export: il file da scrivere (- o nessuno: lo standard output);
                               il file viene sostituito solo a scrittura completata
  --help                       questo aiuto
  --version                    la versione

L'uscita è in UTF-8 (la cartella di lavoro xls è in Windows-1252, come quella delle finestre).
I campi di CSV e JSON sono quelli dell'intera scheda, come registrati, preceduti da Numero; nei testi
lunghi gli a capo sono "\n".

Stato di uscita:
  0  comando eseguito; check: tutti gli archivi sono integri
  1  check: almeno un file è da controllare
  2  password errata: nulla è stato letto
  3  riga di comando errata (comando, opzione, archivio, campo o numero sconosciuti)
  4  cartella, archivio, scheda o file di uscita non disponibili (assenti o illeggibili),
     oppure l'archivio delle password è danneggiato
)";

struct CliError {
    Status status;
    QString message;
};

[[noreturn]] void usageError(const QString& message) {
    throw CliError{kUsage, message + QStringLiteral(" (foliarium-cli --help per l'aiuto)")};
}
[[noreturn]] void unavailable(const QString& message) {
    throw CliError{kUnavailable, message};
}

struct Options {
    QString command;
    QStringList arguments;
    std::optional<QString> folder;
    std::optional<QString> passwordFile;
    std::optional<QString> format;
    std::optional<QString> output;
    bool number = false;
    bool json = false;
    bool help = false;
    bool version = false;
};

Options parseOptions(const QStringList& args) {
    Options o;
    QStringList positional;
    bool optionsEnd = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (optionsEnd || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            positional.append(arg);
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnd = true;
            continue;
        }
        QString name = arg;
        std::optional<QString> inlineValue;
        if (const qsizetype eq = arg.indexOf(QLatin1Char('=')); arg.startsWith(QLatin1String("--")) && eq > 0) {
            name = arg.left(eq);
            inlineValue = arg.mid(eq + 1);
        }
        auto value = [&]() -> QString {
            if (inlineValue)
                return *inlineValue;
            if (i + 1 >= args.size())
                usageError(QStringLiteral("l'opzione %1 vuole un valore").arg(name));
            return args[++i];
        };
        auto flag = [&](bool& target) {
            if (inlineValue)
                usageError(QStringLiteral("l'opzione %1 non vuole un valore").arg(name));
            target = true;
        };
        if (name == QLatin1String("--folder"))
            o.folder = value();
        else if (name == QLatin1String("--password-file"))
            o.passwordFile = value();
        else if (name == QLatin1String("--format"))
            o.format = value();
        else if (name == QLatin1String("--output"))
            o.output = value();
        else if (name == QLatin1String("--number"))
            flag(o.number);
        else if (name == QLatin1String("--json"))
            flag(o.json);
        else if (name == QLatin1String("--help") || name == QLatin1String("-h"))
            flag(o.help);
        else if (name == QLatin1String("--version"))
            flag(o.version);
        else
            usageError(QStringLiteral("opzione sconosciuta: %1").arg(arg));
    }
    if (!positional.isEmpty()) {
        o.command = positional.takeFirst();
        o.arguments = positional;
    }
    return o;
}

// Where a command writes: standard output, or a file replaced only once it is complete. Both are
// buffered (stdout in 64 KB blocks when it is not a terminal), so output goes piece by piece.
class Sink {
public:
    explicit Sink(const QString& target) {
        if (target != QLatin1String("-")) {
            m_file.emplace(QFileInfo(target).absoluteFilePath());
            if (!m_file->open())
                unavailable(QStringLiteral("impossibile scrivere il file %1 (%2)").arg(target, m_file->errorString()));
        }
    }
    void write(const QByteArray& bytes) {
        if (m_file) {
            if (!m_file->write(bytes))
                unavailable(
                    QStringLiteral("impossibile scrivere il file %1 (%2)").arg(m_file->path(), m_file->errorString()));
        } else if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size())) {
            unavailable(QStringLiteral("impossibile scrivere sullo standard output"));
        }
    }
    void finish() {
        if (m_file) {
            if (!m_file->commit())
                unavailable(
                    QStringLiteral("impossibile scrivere il file %1 (%2)").arg(m_file->path(), m_file->errorString()));
        } else if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            unavailable(QStringLiteral("impossibile scrivere sullo standard output"));
        }
    }

private:
    std::optional<SafeFileWriter> m_file;
};

struct Archive {
    QString word;     // as the user named it
    QString fileName; // "Autori.pro", "2024.art"
    const SearchTable* table;
    const ExportTable* exportTable;
    QString path() const { return programFile(fileName); }
    const CardLayout& layout() const { return *table->layout; }
};

Archive archiveOf(const QString& word) {
    if (word.compare(QLatin1String("autori"), Qt::CaseInsensitive) == 0)
        return {word, QStringLiteral("Autori.pro"), &kTrovaAutori, &kExpAutori};
    if (word.compare(QLatin1String("testate"), Qt::CaseInsensitive) == 0)
        return {word, QStringLiteral("Testate.pro"), &kTrovaTestate, &kExpTestate};
    static const QRegularExpression year(QStringLiteral("^[0-9]{4}$"));
    if (year.match(word).hasMatch())
        return {word, word + QStringLiteral(".art"), &kTrovaBibliografie, &kExpBibliografie};
    usageError(QStringLiteral("archivio sconosciuto: %1 (autori, testate oppure un anno come 2024)").arg(word));
}

// An archive the command reads must be there: the tool never creates one.
void requireArchive(const Archive& archive) {
    const QFileInfo info(archive.path());
    if (!info.exists())
        unavailable(QStringLiteral("l'archivio %1 non c'è nella cartella %2").arg(archive.fileName, programFolder()));
    if (!info.isFile())
        unavailable(QStringLiteral("al posto dell'archivio %1 c'è una cartella o un altro oggetto che non è un file")
                        .arg(archive.path()));
}

QString archiveFailure(const Archive& archive, const QString& cause) {
    return QStringLiteral("impossibile leggere l'archivio %1 (%2)").arg(archive.fileName, cause);
}

void requireArguments(const Options& o, qsizetype count, const char* usage) {
    if (o.arguments.size() < count)
        usageError(QStringLiteral("argomenti mancanti: foliarium-cli %1").arg(QLatin1String(usage)));
    if (o.arguments.size() > count)
        usageError(QStringLiteral("argomento in più: %1").arg(o.arguments.value(count)));
}

QStringList boxTextsOf(const Archive& archive, const QStringList& criteria);

// A command line understood whole, before the password is asked and any file is touched.
struct Request {
    enum Command { Check, Search, Show, Export } command;
    std::optional<Archive> archive;
    QStringList boxTexts; // search
    qint64 number = 0;    // show
    QString format;       // export: "xls", "csv", "json"
    QString output = QStringLiteral("-");
    bool withNumbers = false;
    bool json = false;
};

Request requestOf(const Options& o) {
    Request r;
    r.withNumbers = o.number;
    r.json = o.json;
    if (o.command == QLatin1String("check")) {
        r.command = Request::Check;
        requireArguments(o, 0, "check");
    } else if (o.command == QLatin1String("search")) {
        r.command = Request::Search;
        if (o.arguments.isEmpty())
            usageError(QStringLiteral("argomenti mancanti: foliarium-cli search ARCHIVIO CAMPO=CHIAVE..."));
        r.archive = archiveOf(o.arguments.first());
        r.boxTexts = boxTextsOf(*r.archive, o.arguments.mid(1));
    } else if (o.command == QLatin1String("show")) {
        r.command = Request::Show;
        requireArguments(o, 2, "show ARCHIVIO N");
        r.archive = archiveOf(o.arguments[0]);
        bool ok = false;
        r.number = o.arguments[1].toLongLong(&ok);
        if (!ok || r.number < 1)
            usageError(QStringLiteral("numero di scheda non valido: %1").arg(o.arguments[1]));
    } else if (o.command == QLatin1String("export")) {
        r.command = Request::Export;
        requireArguments(o, 1, "export ARCHIVIO --format xls|csv|json");
        r.archive = archiveOf(o.arguments[0]);
        if (!o.format)
            usageError(QStringLiteral("manca --format xls|csv|json"));
        r.format = o.format->toLower();
        if (r.format != QLatin1String("csv") && r.format != QLatin1String("json") && r.format != QLatin1String("xls"))
            usageError(QStringLiteral("formato sconosciuto: %1 (xls, csv oppure json)").arg(*o.format));
        r.output = o.output.value_or(QStringLiteral("-"));
    } else if (o.command.isEmpty()) {
        usageError(QStringLiteral("manca il comando (check, search, show, export)"));
    } else {
        usageError(QStringLiteral("comando sconosciuto: %1").arg(o.command));
    }
    if (o.number && r.command != Request::Search)
        usageError(QStringLiteral("--number vale solo per search"));
    if (o.json && r.command != Request::Search && r.command != Request::Show)
        usageError(QStringLiteral("--json vale solo per search e show (per export: --format json)"));
    if ((o.format || o.output) && r.command != Request::Export)
        usageError(QStringLiteral("--format e --output valgono solo per export"));
    if (o.number && o.json)
        usageError(QStringLiteral("--number e --json non vanno insieme"));
    return r;
}

// ---- check ----

QString countText(qint64 n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

Status runCheck(const Request&) {
    QList<Archive> archives{archiveOf(QStringLiteral("autori")), archiveOf(QStringLiteral("testate"))};
    static const QRegularExpression yearFile(QStringLiteral("^[0-9]{4}\\.art$"));
    const QDir folder(programFolder());
    for (const QString& name :
         folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        if (yearFile.match(name).hasMatch())
            archives.append(archiveOf(name.left(4)));

    Sink out(QStringLiteral("-"));
    int attention = 0;
    int present = 0;
    constexpr int kListed = 20;
    for (const Archive& archive : archives) {
        const ArchiveHealth h = checkArchive(archive.path(), archive.layout(), kListed);
        QString report = archive.fileName + QStringLiteral(": ");
        switch (h.state) {
        case ArchiveHealth::Missing:
            report += QStringLiteral("assente (il programma lo crea al primo uso)\n");
            break;
        case ArchiveHealth::NotAFile:
            report += QStringLiteral("al suo posto c'è una cartella o un altro oggetto che non è un file; "
                                     "da controllare\n");
            break;
        case ArchiveHealth::Unreadable:
            report += QStringLiteral("illeggibile (%1); da controllare\n").arg(h.error);
            break;
        case ArchiveHealth::Checked: {
            report += countText(h.wholeCards, "scheda intera", "schede intere");
            report += h.needsAttention() ? QStringLiteral("; da controllare:\n") : QStringLiteral("\n");
            if (h.tailBytes > 0)
                report += QStringLiteral("  coda incompleta di %1 dopo l'ultima scheda intera (il programma non la "
                                         "legge)\n")
                              .arg(countText(h.tailBytes, "byte", "byte"));
            if (h.fieldsWithoutZero > 0)
                report += QStringLiteral("  %1 senza byte zero (letti per tutta la larghezza)\n")
                              .arg(countText(h.fieldsWithoutZero, "campo", "campi"));
            if (h.undefinedBytes > 0)
                report += QStringLiteral("  %1 non definiti in Windows-1252 in %2\n")
                              .arg(countText(h.undefinedBytes, "byte", "byte"),
                                   countText(h.fieldsWithUndefined, "campo", "campi"));
            for (const FieldFinding& f : h.findings) {
                report += QStringLiteral("  scheda %1, campo %2: ").arg(f.card).arg(QLatin1String(f.field->name));
                report +=
                    f.kind == FieldFinding::NoZeroByte
                        ? QStringLiteral("manca il byte zero\n")
                        : QStringLiteral("%1 non definiti in Windows-1252\n").arg(countText(f.bytes, "byte", "byte"));
            }
            const qint64 findings = h.fieldsWithoutZero + h.fieldsWithUndefined;
            if (findings > qint64(h.findings.size()))
                report += QStringLiteral("  ... e altri %1 casi\n").arg(findings - qint64(h.findings.size()));
            break;
        }
        }
        if (h.state != ArchiveHealth::Missing)
            ++present;
        if (h.needsAttention())
            ++attention;
        out.write(report.toUtf8());
    }
    out.write(attention == 0 ? QByteArrayLiteral("Esito: nessun archivio da controllare.\n")
                             : QStringLiteral("Esito: %1 su %2 da controllare.\n")
                                   .arg(countText(attention, "archivio", "archivi"))
                                   .arg(present)
                                   .toUtf8());
    out.finish();
    return attention == 0 ? kOk : kNeedsAttention;
}

// ---- search ----

QStringList boxTextsOf(const Archive& archive, const QStringList& criteria) {
    QStringList texts(kCriterionBoxCount);
    QList<bool> given(kCriterionBoxCount, false);
    for (const QString& criterion : criteria) {
        const qsizetype eq = criterion.indexOf(QLatin1Char('='));
        if (eq <= 0)
            usageError(QStringLiteral("criterio non valido: %1 (si scrive CAMPO=CHIAVE)").arg(criterion));
        const QString field = criterion.left(eq);
        int box = -1;
        for (int i = 0; i < kCriterionBoxCount; ++i) {
            const CriterionBox& b = archive.table->boxes[size_t(i)];
            if (field.compare(QLatin1String(b.field->name), Qt::CaseInsensitive) == 0 ||
                field.compare(QLatin1String(b.box), Qt::CaseInsensitive) == 0)
                box = i;
        }
        if (box < 0) {
            QStringList names;
            for (const CriterionBox& b : archive.table->boxes)
                names.append(QLatin1String(b.field->name));
            usageError(QStringLiteral("campo sconosciuto per l'archivio %1: %2 (campi: %3)")
                           .arg(archive.word, field, names.join(QStringLiteral(", "))));
        }
        if (given[box])
            usageError(QStringLiteral("campo ripetuto: %1").arg(field));
        given[box] = true;
        texts[box] = criterion.mid(eq + 1);
    }
    return texts;
}

bool writeCardsAsJson(Sink& out, const Archive& archive, const std::vector<qint64>& numbers, QString* error) {
    RecordFile file;
    if (!file.open(archive.path(), archive.layout().size, OpenMode::ReadExisting, error))
        return false;
    QByteArray card;
    out.write(numbers.empty() ? QByteArrayLiteral("[") : QByteArrayLiteral("[\n"));
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (!file.seek(numbers[i] - 1, error) || !file.read(card, error))
            return false;
        QByteArray object = "  " + cardexport::jsonObject(archive.layout(), card.constData(), numbers[i], 4);
        object.append(i + 1 < numbers.size() ? ",\n" : "\n");
        out.write(object);
    }
    out.write(QByteArrayLiteral("]\n"));
    return true;
}

Status runSearch(const Request& r) {
    const Archive& archive = *r.archive;
    requireArchive(archive);
    Sink out(QStringLiteral("-"));
    std::vector<FoundCard> found;
    QString cause;
    if (!searchArchive(archive.path(), *archive.table, r.boxTexts, found, OpenMode::ReadExisting, &cause))
        unavailable(archiveFailure(archive, cause));
    if (r.json) {
        std::vector<qint64> numbers;
        numbers.reserve(found.size());
        for (const FoundCard& f : found)
            numbers.push_back(f.number);
        if (!writeCardsAsJson(out, archive, numbers, &cause))
            unavailable(archiveFailure(archive, cause));
    } else {
        for (const FoundCard& f : found) {
            QByteArray line = r.withNumbers ? QByteArray::number(f.number) + '\t' : QByteArray();
            out.write(line.append(f.line.toUtf8()).append('\n'));
        }
    }
    out.finish();
    return kOk;
}

// ---- show ----

Status runShow(const Request& r) {
    const Archive& archive = *r.archive;
    const qint64 number = r.number;
    requireArchive(archive);
    QByteArray card;
    RecordFile file;
    QString cause;
    if (!file.open(archive.path(), archive.layout().size, OpenMode::ReadExisting, &cause))
        unavailable(archiveFailure(archive, cause));
    const qint64 count = file.count(&cause);
    if (count < 0)
        unavailable(archiveFailure(archive, cause));
    if (number > count)
        unavailable(QStringLiteral("l'archivio %1 ha %2: la scheda %3 non c'è")
                        .arg(archive.fileName, countText(count, "scheda", "schede"))
                        .arg(number));
    if (!file.seek(number - 1, &cause) || !file.read(card, &cause))
        unavailable(archiveFailure(archive, cause));
    file.close();
    Sink out(QStringLiteral("-"));
    if (r.json) {
        out.write(cardexport::jsonObject(archive.layout(), card.constData(), number) + '\n');
    } else {
        QString text = QStringLiteral("Scheda %1 di %2\n").arg(number).arg(archive.fileName);
        for (const FieldSpec& field : archive.layout().fields) {
            const QString value = cardexport::fieldValue(card.constData(), field);
            if (field.memo) {
                text += QLatin1String(field.name) + QStringLiteral(":\n");
                if (!value.isEmpty())
                    for (const QString& line : value.split(QLatin1Char('\n')))
                        text += QStringLiteral("    ") + line + QLatin1Char('\n');
            } else {
                text += QLatin1String(field.name) + QStringLiteral(": ") + value + QLatin1Char('\n');
            }
        }
        out.write(text.toUtf8());
    }
    out.finish();
    return kOk;
}

// ---- export ----

// The workbook of the export windows, from the archive's cards as the window's grid holds them before
// any cell is edited: the exported columns, trimmed; an empty archive gives the grid's empty rows.
bool exportWorkbook(Sink& out, const Archive& archive, QString* error) {
    const ExportTable& table = *archive.exportTable;
    const std::vector<const FieldSpec*> fields = exportedFields(table);
    const std::vector<workbook::Column> columns = workbookColumns(table);
    out.write(workbook::head(QString::fromUtf8(table.sheetName), columns));
    QStringList cells(qsizetype(fields.size()));
    qint64 rows = 0;
    QByteArray row;
    auto addRow = [&] {
        row.clear();
        workbook::appendRow(row, cells);
        out.write(row);
    };
    const bool read = scanCards(
        archive.path(), archive.layout(),
        [&](const char* card, qint64) {
            for (size_t i = 0; i < fields.size(); ++i)
                cells[qsizetype(i)] = fieldText(card, *fields[i]); // the writer trims
            addRow();
            ++rows;
        },
        OpenMode::ReadExisting, error);
    if (!read)
        return false;
    if (rows == 0) {
        cells.fill(QString());
        for (int i = 0; i < kEmptyGridRows; ++i)
            addRow();
    }
    out.write(workbook::tail());
    return true;
}

// Every field of every card, as CSV or as a JSON array of objects.
bool exportCards(Sink& out, const Archive& archive, bool csv, QString* error) {
    const CardLayout& layout = archive.layout();
    out.write(csv ? cardexport::csvHeader(layout) : QByteArrayLiteral("["));
    bool first = true;
    const bool read = scanCards(
        archive.path(), layout,
        [&](const char* card, qint64 number) {
            if (csv)
                out.write(cardexport::csvRow(layout, card, number));
            else
                out.write((first ? "\n  " : ",\n  ") + cardexport::jsonObject(layout, card, number, 4));
            first = false;
        },
        OpenMode::ReadExisting, error);
    if (!read)
        return false;
    if (!csv)
        out.write(first ? "]\n" : "\n]\n");
    return true;
}

// An export never takes the place of the program's own files: an archive or the password store of the
// program folder given as output by mistake would be lost.
void refuseProgramFileAsOutput(const QString& output) {
    if (output == QLatin1String("-"))
        return;
    const QFileInfo target(output);
    static const QRegularExpression ownFile(
        QStringLiteral("^(Autori\\.pro|Testate\\.pro|[0-9]{4}\\.art|unins000\\.dll)$"),
        QRegularExpression::CaseInsensitiveOption);
    if (QFileInfo(target.absolutePath()).canonicalFilePath() == QFileInfo(programFolder()).canonicalFilePath() &&
        ownFile.match(target.fileName()).hasMatch())
        unavailable(QStringLiteral("%1 è un file del programma: scegliere un altro file di uscita").arg(output));
}

Status runExport(const Request& r) {
    const Archive& archive = *r.archive;
    requireArchive(archive);
    refuseProgramFileAsOutput(r.output);
    Sink out(r.output);
    QString cause;
    const bool written = r.format == QLatin1String("xls")
                             ? exportWorkbook(out, archive, &cause)
                             : exportCards(out, archive, r.format == QLatin1String("csv"), &cause);
    if (!written)
        unavailable(archiveFailure(archive, cause));
    out.finish();
    return kOk;
}

// ---- password ----

QString passwordFromFile(const QString& name) {
    QFile file;
    bool opened = false;
    if (name == QLatin1String("-"))
        opened = file.open(stdin, QIODevice::ReadOnly);
    else {
        file.setFileName(name);
        opened = QFileInfo(name).isFile() && file.open(QIODevice::ReadOnly);
    }
    if (!opened)
        unavailable(QStringLiteral("impossibile leggere il file della password %1").arg(name));
    QByteArray line = file.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

void requirePassword(const Options& o) {
    QString typed;
    if (o.passwordFile) {
        typed = passwordFromFile(*o.passwordFile);
    } else {
        const std::optional<QString> asked = terminal::askHidden(QStringLiteral("Password di accesso: "));
        if (!asked)
            usageError(QStringLiteral("nessun terminale da cui chiedere la password: usare --password-file FILE"));
        typed = *asked;
    }
    switch (passwordcheck::checkPassword(passwordcheck::storePath(), typed)) {
    case passwordcheck::Verdict::Correct:
        return;
    case passwordcheck::Verdict::Wrong:
        throw CliError{kWrongPassword, QStringLiteral("Attenzione: password errata.")};
    case passwordcheck::Verdict::StoreDamaged:
        unavailable(QStringLiteral("Attenzione: si è verificato un errore durante la procedura di lettura della "
                                   "password. Si consiglia di reinstallare il software."));
    }
}

void requireFolder() {
    const QString folder = programFolder();
    const QFileInfo info(folder);
    if (!info.exists())
        unavailable(QStringLiteral("la cartella del programma %1 non esiste").arg(folder));
    if (!info.isDir())
        unavailable(QStringLiteral("%1 non è una cartella").arg(folder));
    if (!info.isReadable() || !info.isExecutable() || !QDir(folder).isReadable())
        unavailable(QStringLiteral("la cartella del programma %1 non è leggibile").arg(folder));
}

// The tool speaks in its own one-line messages; Qt's diagnostics would only confuse the reader.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s: %s\n", kName, message.toUtf8().constData());
        std::abort();
    }
}

Status run(const Request& r) {
    switch (r.command) {
    case Request::Check:
        return runCheck(r);
    case Request::Search:
        return runSearch(r);
    case Request::Show:
        return runShow(r);
    case Request::Export:
        return runExport(r);
    }
    return kUsage;
}

} // namespace

int runCli(int argc, char** argv) {
    qInstallMessageHandler(quietMessages);
    QCoreApplication app(argc, argv);
    if (!::isatty(STDOUT_FILENO))
        std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    try {
        const Options o = parseOptions(QCoreApplication::arguments());
        if (o.help) {
            std::fputs(kHelp, stdout);
            return kOk;
        }
        if (o.version) {
            std::printf("%s %s\n", kName, FOLIARIUM_VERSION);
            return kOk;
        }
        // The command line is understood before the folder is looked at, the folder before the password.
        const Request request = requestOf(o);
        if (o.folder)
            setProgramFolder(o.folder->isEmpty() ? QStringLiteral(".") : *o.folder);
        requireFolder();
        requirePassword(o);
        return run(request);
    } catch (const CliError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", kName, e.message.toUtf8().constData());
        return e.status;
    }
}
