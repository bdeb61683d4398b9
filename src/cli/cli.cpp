/*
 * Runs foliarium-cli from its arguments. runCli installs a message handler, sets up stdout, stderr
 * and the hidden-input prompt as a Console, and calls run. run parses the options, answers --help
 * and --version at once, and builds the request. Then, only for commands that open archives, it
 * sets and checks the program folder, checks the password and clears abandoned writes before
 * running the command. Any Failure thrown on the way is caught in one place: pending output is
 * finished, one line goes to standard error, and the Failure's status becomes the exit status.
 */
#include "cli.h"

#include "commands.h"
#include "console.h"
#include "failure.h"
#include "password.h"
#include "request.h"
#include "terminal.h"

#include "core/attachments.h"
#include "core/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

const char* const kName = "foliarium-cli";

// The start of --help. helpText puts each command's own lines, in table order, between this and
// kHelpTail.
const char* const kHelpHead = R"(Uso: foliarium-cli [opzioni] COMANDO [argomenti]

Lavora sugli archivi di Foliarium senza le finestre: quelli della cartella del programma in cui si
trova, oppure di quella data con --folder. Prima di ogni comando che legge gli archivi chiede la
password di accesso sul terminale (senza mostrarla), controllata come nella finestra di accesso,
oppure la legge da un file.

Comandi:
)";

// The rest of --help after the commands: archives, fields, options, output formats and exit
// statuses.
const char* const kHelpTail = R"(
ARCHIVIO è autori, testate oppure un anno di quattro cifre (gli articoli di quell'anno); per
search anche un intervallo di anni come 2015-2024, o anni per tutti gli archivi annuali della
cartella: ogni riga comincia allora con l'anno e una tabulazione, e le righe vanno per anno. Anche
export con --format ris, csljson o bibtex prende un anno, un intervallo o anni.
CAMPO è il nome di un campo della scheda cercato dalla finestra di ricerca, senza distinzione tra
maiuscole e minuscole: per gli articoli Titolo, DataPub, Genere, Autore, Testata, NumTestata, Testo,
Sintesi, Valutazione, Note; per gli autori Autore, Nazione, Periodo, Corrente, Generi, Biografia,
Opere, Pensiero, Capolavoro, Giudizio; per le testate Testata, Tipologia, Periodicita, Casa,
Direttore, Tiratura, Collaboratori, Email, Sito, Telefono. La chiave vale come scritta, spazi inclusi;
solo le lettere A-Z e a-z si equivalgono. Con --extended invece accenti e maiuscole non contano, le
parole di una chiave valgono in qualsiasi ordine e in ogni loro forma (governi trova governo), parola*
trova le parole che iniziano così, "due parole" fra virgolette si cercano consecutive e -parola
esclude le schede che la contengono.

Opzioni:
  --folder CARTELLA            la cartella del programma con gli archivi e la password
  --password-file FILE         legge la password dalla prima riga di FILE (- per lo standard input);
                               FILE può essere anche una pipe, come <(comando)
  --number                     search: il numero della scheda e una tabulazione prima di ogni riga
  --json                       search, show: schede intere come oggetti JSON; history: una riga
                               JSON per versione (Versione, Data, Ora, Postazione, Utente, Inizio)
  --extended                   search: la ricerca estesa (accenti, ordine e forme delle parole)
  --context                    search: dopo una tabulazione in fondo alla riga, il testo intorno al
                               primo punto trovato, con la parte trovata fra [ e ]
  --previous K                 show: la K-esima versione precedente della scheda invece di quella
                               attuale (1: quella prima dell'ultimo salvataggio)
  --keep N                     compact-history: le versioni precedenti da tenere per ogni scheda
  --format FORMATO             export: il formato del file, xls, csv, json oppure, per gli
                               articoli, ris, csljson o bibtex
  --output FILE                export: il file da scrivere (- o nessuno: lo standard output);
                               il file viene sostituito solo a scrittura completata e non è mai
                               eseguibile; non può essere un file del programma (archivi, password,
                               Guida.pdf, Foliarium, foliarium-cli) né una cartella o un dispositivo
  --keep N                     backup: tiene in DEST solo le ultime N copie di sicurezza (questa
                               compresa); le altre cartelle di DEST restano come sono
  --dry-run                    import: solo il controllo delle righe e l'elenco, senza scrivere nulla
  --help                       questo aiuto
  --version                    la versione

Ogni salvataggio che sovrascrive una scheda ne conserva la versione precedente nel registro
ARCHIVIO.storia accanto all'archivio (Autori.pro.storia, 2024.art.storia): history le elenca,
show --previous ne mostra una, compact-history riduce il registro; le finestre le ripristinano.

L'uscita è in UTF-8 (la cartella di lavoro xls è in Windows-1252, come quella delle finestre).
I campi di CSV e JSON sono quelli dell'intera scheda, come registrati, preceduti da Numero; nei testi
lunghi gli a capo sono "\n". Nel CSV un campo che comincia con =, +, -, @, una tabulazione o un
ritorno a capo è preceduto da un apostrofo ('), perché un foglio di calcolo non lo prenda per una
formula; così anche uno che comincia con apostrofi seguiti da uno di questi, perché import, che toglie
un apostrofo, lo riporti com'era. import scrive gli a capo di ogni campo come CR LF, come le schede. Sul terminale search e show scrivono i caratteri di controllo dei testi (tranne la
tabulazione) come \xHH, per esempio \x1b per ESC e \x07 per BEL.
Nelle citazioni (ris, csljson, bibtex) ogni articolo ha la chiave foliarium-ANNO-NUMERO; l'autore è
diviso in cognome e nome solo se scritto "Cognome, Nome" o con l'iniziale del nome ("M. Rossi"),
altrimenti resta intero; DataPub gg/mm/aaaa dà giorno, mese e anno, mm/aaaa e aaaa quello che dicono,
e ogni data diversa da gg/mm/aaaa è riportata come scritta nella nota. Le testate che l'archivio delle
testate dice riviste (Tipologia o Periodicita) sono scritte come riviste, le altre come quotidiani.

Stato di uscita:
  0  comando eseguito; check: tutti gli archivi sono integri; backup: copia completa e verificata;
     import: tutte le righe aggiunte (con --dry-run: si possono aggiungere tutte)
  1  check: almeno un file è da controllare; import: il file CSV ha righe da correggere o
     nessuna riga, nessuna scheda aggiunta
  2  password errata: nulla è stato letto
  3  riga di comando errata (comando, opzione, archivio, campo o numero sconosciuti)
  4  cartella, archivio, scheda, versione o file di uscita non disponibili (assenti o illeggibili),
     oppure l'archivio delle password è danneggiato; backup: un passo della copia o della
     verifica non è riuscito (nessuna cartella Foliarium-... lasciata a metà); import: il file CSV
     non si legge o la scrittura non è riuscita, nessuna scheda aggiunta;
     ocr: il file non si legge, oppure manca Tesseract, i suoi dati dell'italiano o poppler-utils (il
     messaggio dice quale pacchetto Debian installare)
)";

// kHelpHead, then every command's help text in the order commands() gives, then kHelpTail.
QByteArray helpText() {
    QByteArray help(kHelpHead);
    for (const Command* command : commands())
        help += command->help;
    return help + kHelpTail;
}

// The folder must be there and be a folder that can be read.
void requireFolder() {
    // Trailing slashes are stripped before stat, but at least one character is kept, so "/data//"
    // becomes "/data" and "/" stays "/". A file given with a slash is then reported as "not a
    // folder" rather than as an stat error.
    const QString folder = programFolder();
    QString bare = folder;
    while (bare.size() > 1 && bare.endsWith(QLatin1Char('/')))
        bare.chop(1);
    struct stat st {};
    // ENOENT means the folder does not exist. Any other stat failure is reported as unreadable,
    // with the system's text for errno.
    if (::stat(QFile::encodeName(bare).constData(), &st) != 0) {
        if (errno == ENOENT)
            unavailable(QStringLiteral("la cartella del programma %1 non esiste").arg(folder));
        unavailable(QStringLiteral("la cartella del programma %1 non è leggibile (%2)")
                        .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // Something that exists but is not a directory, such as a plain file.
    if (!S_ISDIR(st.st_mode))
        unavailable(QStringLiteral("%1 non è una cartella").arg(bare));
    const QFileInfo info(folder);
    // Listing the archives needs the folder to be readable and enterable. Both the file
    // permissions and QDir's own check must agree.
    if (!info.isReadable() || !info.isExecutable() || !QDir(folder).isReadable())
        unavailable(QStringLiteral("la cartella del programma %1 non è leggibile").arg(folder));
}

// The tool speaks in its own one-line messages; Qt's diagnostics would only confuse the reader.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Every message type except fatal is dropped. A fatal message is printed once with the tool's
    // name, and the process aborts.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s: %s\n", kName, message.toUtf8().constData());
        std::abort();
    }
}

} // namespace

// The order matters: the command line is checked before the folder, and the folder before the
// password. A wrong command therefore never prompts for a password.
Status run(const QStringList& arguments, Console& console) {
    try {
        const Options o = parseOptions(arguments);
        // --help and --version are answered before requestOf, so they need no command, folder or
        // password.
        if (o.help) {
            console.out.write(helpText());
            console.out.finish();
            return kOk;
        }
        if (o.version) {
            console.out.write(QByteArray(kName) + ' ' + FOLIARIUM_VERSION + '\n');
            console.out.finish();
            return kOk;
        }
        // The command line is understood before the folder is looked at, the folder before the password.
        const Request request = requestOf(o);
        // A command with opensArchives false runs here, without the folder check or the password.
        if (!request.command->opensArchives)
            return request.command->run(request, console);
        // An empty --folder value means the current directory.
        if (o.folder)
            setProgramFolder(o.folder->isEmpty() ? QStringLiteral(".") : *o.folder);
        requireFolder();
        requirePassword(o, console);
        // What killed exports and copies left behind goes first, as when the program starts.
        attachments::removeAbandonedWrites();
        return request.command->run(request, console);
    } catch (const Failure& e) {
        // Standard output is finished first, so what was already written gets out before the error
        // line. A failure while finishing is swallowed so that e is the one reported.
        try {
            console.out.finish();
        } catch (const Failure&) {
            // the first failure is the one to tell
        }
        // A failure while writing to standard error is ignored. The status of e is returned either
        // way.
        try {
            console.err.write(QByteArray(kName) + ": " + e.message.toUtf8() + '\n');
            console.err.finish();
        } catch (const Failure&) {
        }
        return e.status;
    }
}

} // namespace cli

int runCli(int argc, char** argv) {
    // The handler is installed before QCoreApplication is built, so Qt's messages from then on are
    // quieted as well.
    qInstallMessageHandler(cli::quietMessages);
    QCoreApplication app(argc, argv);
    // When stdout is not a terminal, for example a pipe or a file, it gets full buffering with a
    // 65536-byte buffer (1 << 16).
    if (!::isatty(STDOUT_FILENO))
        std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    cli::StreamSink out(stdout, QStringLiteral("standard output"));
    cli::StreamSink err(stderr, QStringLiteral("standard error"));
    // Standard input serves --password-file -, and terminal::askHidden asks for the password
    // without echo.
    cli::Console console{out, err, STDIN_FILENO, terminal::askHidden};
    return cli::run(QCoreApplication::arguments(), console);
}
