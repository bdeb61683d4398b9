/*
 * Builds help topics from a fixed table of 22 Italian paragraphs and from three generated export
 * paragraphs. helpText maps each HelpTopic to a title and its paragraphs: the whole table for the
 * starting topic and a consecutive run of it for each work window. For each export window it uses
 * the export paragraphs with the archive's name spliced in. Every call builds fresh lists, and
 * helpBody joins a topic's paragraphs into the single text shown.
 */
#include "helptexts.h"

namespace {

// The main topic. The topics of the work windows are runs of these paragraphs (numbered from 1).
const char* const kMain[] = {
    // 1
    "Foliarium è un programma per catalogare il testo integrale di articoli storici o di attualità, di testi "
    "scientifici e letterari e di ogni altro materiale di ricerca, accompagnato da schede dettagliate dei loro "
    "autori e delle fonti da cui provengono. È pensato per ricercatori, scrittori, giornalisti, studenti e "
    "appassionati di cultura, ed è composto da tre applicazioni che lavorano insieme: gli autori; i giornali, le "
    "riviste e le altre pubblicazioni; gli articoli e le recensioni.",
    // 2
    "L'applicazione \"Archivio Autori\" raccoglie i dati biografici e professionali degli autori. Ogni scheda "
    "contiene il nome, la nazionalità, il periodo storico, i generi trattati, la corrente letteraria o scuola di "
    "pensiero, la biografia, le opere principali, la descrizione del pensiero dell'autore, il titolo del "
    "capolavoro e un giudizio personale.",
    // 3
    "La funzione \"Associa cartella\" abbina alla scheda una cartella in cui conservare le opere dell'autore in "
    "formato digitale.",
    // 4
    "Per inserire una nuova scheda autore si preme il pulsante \"Nuovo\", si compilano le caselle e si preme il "
    "pulsante \"Salva\". Il nome dell'autore è obbligatorio. Per modificare una scheda basta richiamarla, "
    "correggerla e premere di nuovo \"Salva\".",
    // 5
    "Una scheda già archiviata si richiama con la funzione di ricerca oppure con le frecce di scorrimento: "
    "scheda precedente, successiva, prima e ultima.",
    // 6
    "La ricerca funziona per chiavi parziali, cioè con una o più parole consecutive presenti in un campo, e "
    "con più filtri contemporaneamente. Si possono trovare, per esempio, tutti gli autori di un periodo o di una "
    "corrente, oppure tutti quelli a cui si è dato un certo giudizio.",
    // 7
    "Ogni scheda autore può essere esportata in formato RTF e stampata; l'intero archivio può essere "
    "trasferito in un foglio di Microsoft Excel.",
    // 8
    "L'applicazione \"Giornali e Riviste\" raccoglie i giornali, le riviste e le altre pubblicazioni da cui "
    "provengono gli articoli. Ogni scheda contiene il nome della testata, la tipologia e la periodicità, la casa "
    "editrice, il direttore responsabile, la tiratura, gli autori che vi collaborano, l'indirizzo e-mail, il "
    "sito Internet e il numero di telefono.",
    // 9
    "Per inserire una nuova scheda si preme \"Nuovo\", si compilano le caselle e si preme \"Salva\". Il nome "
    "della testata è obbligatorio. Le schede si modificano come quelle degli autori.",
    // 10
    "Anche le testate si cercano per chiavi parziali: per esempio tutte le pubblicazioni per cui scrive un "
    "autore, oppure tutte quelle di una stessa tipologia. A ogni scheda si possono allegare file esterni di "
    "qualsiasi tipo.",
    // 11
    "Ogni scheda testata può essere esportata in formato RTF e stampata; l'intero archivio può essere "
    "trasferito in un foglio di Microsoft Excel.",
    // 12
    "L'applicazione \"Schedario Articoli\" raccoglie articoli, recensioni e altri testi in archivi annuali, uno "
    "per ogni anno.",
    // 13
    "Per prima cosa si sceglie l'anno in cui l'articolo è stato scritto, poi si preme \"Apri\" per entrare "
    "nella finestra di lavoro di quell'anno.",
    // 14
    "Per inserire una nuova scheda articolo si preme \"Nuovo\", si compilano le caselle e si preme \"Salva\". "
    "Il titolo dell'articolo è obbligatorio. Le schede si modificano come quelle degli autori.",
    // 15
    "Ogni scheda articolo contiene il titolo, la data di pubblicazione, il genere, l'autore, il nome e il "
    "numero della testata, il testo integrale, la sintesi, una valutazione della qualità, il collegamento alla "
    "pagina Internet che contiene l'articolo e le note personali.",
    // 16
    "Il nome dell'autore e quello della testata si possono prendere dai rispettivi archivi con i pulsanti "
    "contrassegnati da una freccia rossa, a destra delle due caselle.",
    // 17
    "Gli articoli si cercano per chiavi parziali: per esempio tutti gli articoli di un autore, di un genere, "
    "oppure quelli il cui testo contiene una parola chiave. A ogni scheda si possono allegare file esterni, per "
    "esempio la scansione dell'articolo stampato.",
    // 18
    "Ogni scheda articolo può essere esportata in formato RTF e stampata; l'intero schedario dell'anno può "
    "essere trasferito in un foglio di Microsoft Excel.",
    // 19
    "Il programma può essere usato anche in una rete locale, per condividere gli archivi tra più postazioni di "
    "lavoro.",
    // 20
    "Il programma funziona anche da una chiavetta USB: basta copiare la cartella del programma sulla chiavetta "
    "e fare doppio clic sull'icona dell'applicazione. Copiare la cartella è anche il modo più rapido per fare "
    "una copia di sicurezza dei dati.",
    // 21
    "L'accesso è protetto da una password, che si può cambiare tutte le volte che si vuole. Per il primo "
    "accesso si digita la parola varcodiprovaok, senza virgolette.",
    // 22
    "Foliarium è adatto a professionisti e studiosi che hanno bisogno di ritrovare in fretta le informazioni e "
    "di citarne sempre la fonte, e si impara a usare in pochissimo tempo.",
};

// Returns paragraphs first to last inclusive, numbered from 1: mainRun(2, 7) reads kMain[1] to
// kMain[6], six paragraphs. A first greater than last gives an empty list, and both numbers must
// stay within 1 to 22.
QStringList mainRun(int first, int last) {
    QStringList paragraphs;
    // Each literal is decoded as UTF-8 so its accented letters come through.
    for (int i = first; i <= last; ++i)
        paragraphs << QString::fromUtf8(kMain[i - 1]);
    return paragraphs;
}

// The three paragraphs of an export window, naming its archive ("l'archivio degli autori").
QStringList exportParagraphs(const QString& archive) {
    // Only the first paragraph varies. The archive's text is spliced into the middle of its
    // sentence, so it must carry its own article, as "lo schedario degli articoli" does; the other
    // two paragraphs are the same for every export topic.
    return {
        QStringLiteral("Il pulsante \"Esporta archivio\" trasferisce tutto ") + archive +
            QStringLiteral(" in un foglio di lavoro di Microsoft Excel, che può essere aperto da qualsiasi "
                           "programma in grado di leggere i file XLS (per esempio Open Office, Libre Office o "
                           "Microsoft Office)."),
        QStringLiteral("Aperta la finestra con la griglia dei dati, si fa clic sull'icona di Excel: viene creato "
                       "subito un file XLS con le schede dell'archivio, che si può aprire immediatamente "
                       "rispondendo sì alla domanda che il programma pone subito dopo."),
        QStringLiteral("A questo punto basta salvare il file su disco con il nome che si preferisce."),
    };
}

} // namespace

// The table must hold exactly 22 paragraphs, because the starting topic reads up to paragraph 22
// and the runs below are fixed numbers. Adding or removing a paragraph fails the build here
// instead of reading out of range or shifting every topic.
static_assert(std::size(kMain) == 22);

// Runs are inclusive, and paragraph 1 and paragraphs 19 to 22 appear only in the starting topic,
// Avvio.
HelpText helpText(HelpTopic topic) {
    switch (topic) {
    case HelpTopic::Avvio:
        return {QStringLiteral("Uno sguardo ad Foliarium."), mainRun(1, 22)};
    case HelpTopic::Autori:
        // Autori reads paragraphs 2 to 7, six of them, from the paragraph introducing that
        // application to the one on its export.
        return {QStringLiteral("Applicazione Archivio Autori."), mainRun(2, 7)};
    case HelpTopic::Testate:
        // Testate reads 8 to 11 and Bibliografie 12 to 18; each run starts at the paragraph that
        // introduces its application.
        return {QStringLiteral("Applicazione Giornali e Riviste."), mainRun(8, 11)};
    case HelpTopic::Bibliografie:
        return {QStringLiteral("Applicazione Schedario Articoli."), mainRun(12, 18)};
    // The three export topics differ only in their title and in the archive name passed to
    // exportParagraphs.
    case HelpTopic::ExpAutori:
        return {QStringLiteral("Esportazione archivio autori in Microsoft Excel."),
                exportParagraphs(QStringLiteral("l'archivio degli autori"))};
    case HelpTopic::ExpTestate:
        return {QStringLiteral("Esportazione archivio testate editoriali in Microsoft Excel."),
                exportParagraphs(QStringLiteral("l'archivio dei giornali e delle riviste"))};
    case HelpTopic::ExpBibliografie:
        return {QStringLiteral("Esportazione schedario articoli in Microsoft Excel."),
                exportParagraphs(QStringLiteral("lo schedario degli articoli"))};
    }
    // Only a value outside the listed enumerators reaches here, and it gets an empty title with no
    // paragraphs.
    return {};
}

// Paragraphs are separated by one blank line with CRLF line ends. Three paragraphs give two
// separators, a single paragraph comes back unchanged, and an empty list gives an empty string.
QString helpBody(const QStringList& paragraphs) {
    return paragraphs.join(QStringLiteral("\r\n\r\n"));
}
