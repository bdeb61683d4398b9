/*
 * Builds repeatable benchmark data: fixed-layout card archives full of pseudo-random Italian-like
 * text, and a list of made-up article lines. Random is a small seeded 64-bit generator. TextMaker
 * draws from it to pick entries from the shared Vocabulary, which is encoded once on first use.
 * Each writer hands writeCards a lambda that fills one zeroed card through put, looking each field
 * up by name in the layout. Every value comes from one generator in a fixed order of calls, so
 * moving or adding a draw changes the whole file for a given seed.
 */
#include "archivegen.h"

#include "core/cardlayout.h"
#include "core/codepage.h"
#include "core/listing.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cstring>
#include <random>

namespace benchdata {
namespace {

// Seeded 64-bit generator: each call mixes the state with three shift-xor steps and returns it
// multiplied by a constant, so the same seed always yields the same sequence.
class Random {
public:
    // The seed is multiplied and xored into the start state, so small neighbouring seeds such as
    // 1, 2 and 3 still start far apart.
    explicit Random(unsigned seed) : m_state(0x9E3779B97F4A7C15ull ^ (quint64(seed) * 0xBF58476D1CE4E5B9ull)) {}
    quint64 next() {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1Dull;
    }
    // Uses the upper 31 bits of next(), taken modulo n, giving a value in 0..n-1; n must be
    // positive.
    int below(int n) { return int((next() >> 33) % quint64(n)); }
    // Both ends are included: between(1, 28) returns 1 + below(28), a value from 1 to 28.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // True when a draw from 0..99 is below percent: chance(20) holds for 20 of the 100 values.
    bool chance(int percent) { return below(100) < percent; }

private:
    quint64 m_state;
};

// Splits on spaces and drops empty pieces, then turns each word into the byte form that the cards
// store.
QList<QByteArray> encodeAll(const char* words) {
    QList<QByteArray> out;
    for (const QString& w : QString::fromUtf8(words).split(u' ', Qt::SkipEmptyParts))
        out.append(cp1252::fromUnicode(w));
    return out;
}

// Splits on '|' and keeps empty pieces, because entries such as newspaper names contain spaces.
QList<QByteArray> encodeLines(const char* lines) {
    QList<QByteArray> out;
    for (const QString& w : QString::fromUtf8(lines).split(u'|'))
        out.append(cp1252::fromUnicode(w));
    return out;
}

struct Vocabulary {
    // Accented words are included on purpose, so the encoded text holds bytes outside ASCII.
    QList<QByteArray> words = encodeAll(
        "il lo la i gli le un una di a da in con su per tra fra che non è e ed o ma anche come più già però "
        "perché quando dove mentre dopo prima sempre ancora molto poco tutto tutti ogni questo quella loro "
        "città libertà società università verità qualità realtà attività possibilità identità virtù gioventù "
        "governo paese storia politica cultura lavoro economia scuola famiglia popolo guerra pace legge stato "
        "regione comune sindaco ministro presidente parlamento elezioni partito sindacato impresa mercato "
        "banca crisi riforma progetto ricerca scienza medicina salute ospedale ambiente clima acqua energia "
        "mare montagna fiume terra cielo sole luna notte giorno anno secolo tempo vita morte amore memoria "
        "libro romanzo poesia teatro cinema musica arte museo mostra pittura scultura architettura chiesa "
        "piazza strada via porta casa palazzo giardino campagna villaggio isola costa nord sud est ovest "
        "racconta spiega afferma sostiene ricorda scrive legge parla pensa vede sente vive muore nasce cresce "
        "nuovo vecchio grande piccolo lungo breve alto basso bello brutto buono cattivo giovane antico moderno "
        "italiano europeo straniero nazionale locale pubblico privato sociale civile culturale economico "
        "caffè tè papà perciò cioè né sé ciò lunedì martedì giovedì venerdì");
    QList<QByteArray> capitalWords =
        encodeAll("Roma Milano Napoli Torino Firenze Venezia Bologna Genova Palermo Bari Trieste Italia Europa Francia "
                  "Germania Spagna America Università Repubblica Costituzione Stato Chiesa Senato Camera È Perché "
                  "Così Però Già Più");
    QList<QByteArray> rareWords = encodeAll("Garibaldi Mazzini Cavour Risorgimento Leopardi Ungaretti");
    QList<QByteArray> firstNames =
        encodeAll("Mario Luigi Giovanni Giuseppe Francesco Antonio Alessandro Andrea Marco Luca Paolo Stefano Niccolò "
                  "Nicolò Gabriele Italo Primo Natalia Elsa Grazia Alda Oriana Dacia Anna Maria Giulia Chiara Sara "
                  "Elena Francesca Beatrice Ilaria Mattia Piero Umberto Cesare Dino Eugenio Salvatore");
    // An underscore joins two-part surnames so the space split keeps them whole; personName turns
    // it back into a space.
    QList<QByteArray> surnames =
        encodeAll("Rossi Russo Ferrari Esposito Bianchi Romano Colombo Ricci Marino Greco Bruno Gallo Conti De_Luca "
                  "Mancini Costa Giordano Rizzo Lombardi Moretti Barbieri Fontana Santoro Mariani Rinaldi Caruso "
                  "Ferrara Galli Martini Leone Longo Gentile Martinelli Vitale Lombardo Serra Coppola De_Santis "
                  "D'Angelo Marchetti Parisi Villa Conte Ferraro Ferri Fabbri Bianco Marini Grasso Valentini Messina "
                  "Sala De_Angelis Gatti Pellegrini Palumbo Sanna Farina Rizzi Monti Cattaneo Morelli Amato Silvestri "
                  "Mazza Testa Grassi Pellegrino Carbone Giuliani Benedetti Barone Rossetti Caputo Montanari Guerra "
                  "Palmieri Bernardi Martino Fiore De_Rosa Ferretti Bellini Basile Riva Donati Piras Vitali Battaglia "
                  "Sartori Neri Costantini Milani Pagano Ruggiero Sorrentino D'Amico Orlando Damico Negri Càrdini");
    QList<QByteArray> testate = encodeLines(
        "Corriere della Sera|la Repubblica|La Stampa|Il Sole 24 Ore|Il Messaggero|Avvenire|il Giornale|"
        "L'Espresso|Panorama|Il Mattino|La Nazione|Il Resto del Carlino|Famiglia Cristiana|Internazionale|"
        "Le Scienze|Il Fatto Quotidiano|Il Foglio|Il Manifesto|Corriere dello Sport|La Gazzetta dello Sport|"
        "Il Secolo XIX|Il Gazzettino|L'Unione Sarda|Il Tirreno|Giornale di Sicilia|Oggi|Gente|L'Osservatore "
        "Romano|Nuovi Argomenti|Belfagor|Il Ponte|Nuova Antologia|Micromega|Limes|Il Mulino|Quaderni piacentini");
    QList<QByteArray> generi = encodeLines(
        "Cronaca|Politica|Economia|Cultura|Scienza|Sport|Esteri|Spettacoli|Editoriale|Intervista|Recensione|"
        "Inchiesta|Opinione|Società|Attualità|Letteratura|Storia|Arte|Musica|Cinema");
    QList<QByteArray> nazioni =
        encodeLines("Italia|Francia|Germania|Inghilterra|Spagna|Russia|Stati Uniti|Argentina|Austria|Svizzera|Grecia|"
                    "Portogallo|Irlanda|Polonia|Cile|Colombia|Perù|Messico");
    QList<QByteArray> periodi =
        encodeLines("Medioevo|Umanesimo|Rinascimento|Barocco|Illuminismo|Romanticismo|Ottocento|Novecento|Età "
                    "contemporanea|Età moderna|Antichità classica|Dopoguerra");
    QList<QByteArray> correnti =
        encodeLines("Dolce stil novo|Petrarchismo|Arcadia|Neoclassicismo|Romanticismo|Verismo|Decadentismo|Futurismo|"
                    "Ermetismo|Neorealismo|Crepuscolarismo|Simbolismo|Esistenzialismo|Avanguardia|Postmoderno|Realismo "
                    "magico|Scapigliatura|Positivismo");
    QList<QByteArray> tipologie = encodeLines(
        "Quotidiano|Settimanale|Mensile|Rivista scientifica|Rivista letteraria|Periodico|Trimestrale|Annuario|"
        "Quotidiano online|Agenzia di stampa");
    QList<QByteArray> periodicita = encodeLines("giornaliera|settimanale|quindicinale|mensile|bimestrale|"
                                                "trimestrale|semestrale|annuale|irregolare");
    QList<QByteArray> case_ = encodeLines(
        "RCS MediaGroup|GEDI Gruppo Editoriale|Mondadori|Caltagirone Editore|Il Sole 24 Ore S.p.A.|Feltrinelli|"
        "Einaudi|Il Mulino|Laterza|Editoriale Domani|Società Editrice Il Fatto|Edizioni Sanpaolo|Monrif");
};

// Built on the first call as a function-local static and shared by every TextMaker after that.
const Vocabulary& vocabulary() {
    static const Vocabulary v;
    return v;
}

class TextMaker {
public:
    explicit TextMaker(unsigned seed) : m_random(seed) {}
    Random& random() { return m_random; }

    // Draws one index per call; the list must not be empty.
    const QByteArray& pick(const QList<QByteArray>& list) { return list[m_random.below(int(list.size()))]; }

    void appendWord(QByteArray& out, bool capital) {
        const Vocabulary& v = vocabulary();
        // Out of 5000 rolls, roll 0 (1 in 5000) gives a rare word and rolls 1 to 149 (149 in 5000)
        // a capitalised word; every other roll takes an ordinary word.
        const int roll = m_random.below(5000);
        if (roll == 0) {
            out += pick(v.rareWords);
            return;
        }
        if (roll < 150) {
            out += pick(v.capitalWords);
            return;
        }
        const QByteArray& w = pick(v.words);
        // Only the first byte is checked: a plain a-z letter is moved down 32 to its capital,
        // while an accented first byte is kept as it is.
        if (capital && !w.isEmpty()) {
            const char c = w[0];
            out += char(c >= 'a' && c <= 'z' ? c - 32 : c);
            out += w.mid(1);
        } else {
            out += w;
        }
    }

    // Sentences up to `length` bytes; in a memo, paragraphs end with CR LF.
    QByteArray text(int length, bool memo) {
        QByteArray out;
        out.reserve(length + 32);
        bool start = true;
        // Whole words are added until the length is reached or passed; a length of 0 returns an
        // empty array. Roll 0 to 7 ends a sentence and capitalises the next word, and roll 8 to 11
        // adds a comma.
        while (out.size() < length) {
            if (!out.isEmpty())
                out += ' ';
            appendWord(out, start);
            start = false;
            const int roll = m_random.below(100);
            if (roll < 8) {
                out += '.';
                start = true;
                if (memo && m_random.chance(20))
                    out += "\r\n";
            } else if (roll < 12) {
                out += ',';
            }
        }
        // The last word is cut to the exact length, so a text can end in the middle of a word.
        out.truncate(length);
        // When the cut falls between '\r' and '\n', the lone '\r' is removed, so the text comes
        // out one byte shorter than length.
        if (out.endsWith('\r')) // an editor never keeps half a line break
            out.chop(1);
        return out;
    }

    QByteArray personName() {
        const Vocabulary& v = vocabulary();
        QByteArray surname = pick(v.surnames);
        surname.replace('_', ' ');
        // Gives first name, a space, then the surname.
        return pick(v.firstNames) + ' ' + surname;
    }

    QByteArray date() {
        // Builds day/month/year with zero padding; for example, day 7 and month 3 give "07/03/"
        // followed by the year. The day stops at 28 so it exists in every month.
        return QByteArray::number(m_random.between(1, 28)).rightJustified(2, '0') + '/' +
               QByteArray::number(m_random.between(1, 12)).rightJustified(2, '0') + '/' +
               QByteArray::number(m_random.between(1990, 2024));
    }

private:
    Random m_random;
};

// Stores a field as an editor would: text, zero byte. Where an older, longer text stood in the field
// before, its tail stays after the zero byte.
void put(char* card, const FieldSpec& field, const QByteArray& text, const QByteArray& older = QByteArray()) {
    // The card is expected to be zeroed already, which writeCards does for every chunk.
    char* at = card + field.offset;
    // One byte of the width is kept for the terminating zero, so text longer than width - 1 bytes
    // is cut.
    const qsizetype max = field.width - 1;
    // The older text goes in first and the new text overwrites its start. With width 10 and older
    // "abcdefghijk", the text "xyz" leaves "xyz", a zero byte, then "efghi" and the last zero
    // byte.
    if (!older.isEmpty())
        std::memcpy(at, older.constData(), size_t(std::min(older.size(), max)));
    const qsizetype n = std::min(text.size(), max);
    std::memcpy(at, text.constData(), size_t(n));
    at[n] = '\0';
}

// Linear search on every call, by exact name; a name missing from the layout stops the program
// through qFatal.
const FieldSpec& fieldOf(const CardLayout& layout, const char* name) {
    for (const FieldSpec& f : layout.fields)
        if (qstrcmp(f.name, name) == 0)
            return f;
    qFatal("no field %s", name);
}

// Returns false when the file cannot be opened or a write is short, otherwise the result of flush.
// A cards value of 0 or less leaves an empty file.
template <typename FillCard> bool writeCards(const QString& path, const CardLayout& layout, int cards, FillCard fill) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Cards go out in batches of about 4 MiB: a 20000-byte card gives 209 cards per chunk. A card
    // larger than 4 MiB still gets a chunk of one.
    const int perChunk = std::max(1, (4 << 20) / layout.size);
    QByteArray chunk(qsizetype(perChunk) * layout.size, '\0');
    for (int done = 0; done < cards;) {
        const int n = std::min(perChunk, cards - done);
        // The chunk is cleared again before each batch, so fields a card does not fill stay zero
        // instead of keeping the previous batch's bytes.
        chunk.fill('\0');
        for (int i = 0; i < n; ++i)
            fill(chunk.data() + qsizetype(i) * layout.size);
        const qint64 bytes = qint64(n) * layout.size;
        if (file.write(chunk.constData(), bytes) != bytes)
            return false;
        done += n;
    }
    return file.flush();
}

int memoLength(Random& r) {
    // One memo in ten is 4000 to 5000 bytes long; the other nine are 200 to 4000 bytes.
    return r.chance(10) ? r.between(4000, 5000) : r.between(200, 4000);
}

} // namespace

bool writeArticoli(const QString& path, int cards, unsigned seed) {
    TextMaker make(seed);
    Random& r = make.random();
    const Vocabulary& v = vocabulary();
    const CardLayout& l = kArticolo;
    // Field values are drawn in this order for each card, so the order of these lines is part of
    // what a seed reproduces.
    return writeCards(path, l, cards, [&](char* card) {
        put(card, fieldOf(l, "Titolo"), make.text(r.between(15, 90), false));
        put(card, fieldOf(l, "DataPub"), make.date());
        put(card, fieldOf(l, "Genere"), make.pick(v.generi));
        // In one card in five, the author field keeps the tail of an earlier, longer entry made of
        // another name followed by " e altri".
        put(card, fieldOf(l, "Autore"), make.personName(), r.chance(20) ? make.personName() + " e altri" : "");
        put(card, fieldOf(l, "Testata"), make.pick(v.testate));
        put(card, fieldOf(l, "NumTestata"), QByteArray::number(r.between(1, 365)));
        // In three memos out of ten, a 5000-byte text is put in first as the field's earlier
        // content, so its tail stays after the new text's zero byte.
        const QByteArray older = r.chance(30) ? make.text(5000, true) : QByteArray();
        put(card, fieldOf(l, "Testo"), make.text(memoLength(r), true), older);
        put(card, fieldOf(l, "Sintesi"), make.text(r.between(0, 250), false));
        put(card, fieldOf(l, "Valutazione"), make.text(r.between(0, 60), false));
        put(card, fieldOf(l, "Sito"), "https://www.example.it/articoli/" + QByteArray::number(r.below(1000000)));
        // Notes are filled in 40% of the cards, and 20% of the cards get a 200-byte earlier text;
        // a card can have that earlier tail behind an empty note.
        put(card, fieldOf(l, "Note"), r.chance(40) ? make.text(r.between(10, 200), false) : QByteArray(),
            r.chance(20) ? make.text(200, false) : QByteArray());
        // Only one card in ten gets an attachment name and its description.
        if (r.chance(10)) {
            put(card, fieldOf(l, "File01"), "documento_" + QByteArray::number(r.below(10000)) + ".pdf");
            put(card, fieldOf(l, "Desc01"), make.text(r.between(10, 80), false));
        }
    });
}

bool writeAutori(const QString& path, int cards, unsigned seed) {
    TextMaker make(seed);
    Random& r = make.random();
    const Vocabulary& v = vocabulary();
    const CardLayout& l = kAutore;
    return writeCards(path, l, cards, [&](char* card) {
        put(card, fieldOf(l, "Autore"), make.personName());
        put(card, fieldOf(l, "Nazione"), make.pick(v.nazioni));
        put(card, fieldOf(l, "Periodo"), make.pick(v.periodi));
        put(card, fieldOf(l, "Corrente"), make.pick(v.correnti));
        put(card, fieldOf(l, "Generi"), make.text(r.between(5, 120), false));
        // Each of the three memo fields draws its own earlier-text chance and its own length.
        for (const char* memo : {"Biografia", "Opere", "Pensiero"}) {
            const QByteArray older = r.chance(30) ? make.text(5000, true) : QByteArray();
            put(card, fieldOf(l, memo), make.text(memoLength(r), true), older);
        }
        put(card, fieldOf(l, "Capolavoro"), make.text(r.between(5, 60), false));
        put(card, fieldOf(l, "Giudizio"), make.text(r.between(0, 250), false));
    });
}

bool writeTestate(const QString& path, int cards, unsigned seed) {
    TextMaker make(seed);
    Random& r = make.random();
    const Vocabulary& v = vocabulary();
    const CardLayout& l = kTestata;
    return writeCards(path, l, cards, [&](char* card) {
        // A number from 0 to cards is appended to the picked newspaper name, so names repeat far
        // less than the short list alone would allow.
        put(card, fieldOf(l, "Testata"), make.pick(v.testate) + ' ' + QByteArray::number(r.below(cards + 1)));
        put(card, fieldOf(l, "Tipologia"), make.pick(v.tipologie));
        put(card, fieldOf(l, "Periodicita"), make.pick(v.periodicita));
        put(card, fieldOf(l, "Casa"), make.pick(v.case_));
        put(card, fieldOf(l, "Direttore"), make.personName());
        put(card, fieldOf(l, "Tiratura"), QByteArray::number(r.between(1000, 400000)));
        QByteArray collaboratori;
        // Up to 120 names joined by ", "; with 0 names the field holds only its zero byte. Long
        // lists are cut at the field's width by put.
        const int names = r.between(0, 120);
        for (int i = 0; i < names; ++i)
            collaboratori += (i ? ", " : "") + make.personName();
        put(card, fieldOf(l, "Collaboratori"), collaboratori);
        put(card, fieldOf(l, "Email"), "redazione" + QByteArray::number(r.below(1000)) + "@example.it");
        put(card, fieldOf(l, "Sito"), "https://www.example.it/" + QByteArray::number(r.below(100000)));
        // A leading 0 plus nine digits always gives a ten-character number.
        put(card, fieldOf(l, "Telefono"), "0" + QByteArray::number(r.between(100000000, 999999999)));
    });
}

std::vector<FoundCard> articleListing(int count, bool sorted) {
    static const char* const words[] = {"La",     "crisi",   "della",   "città",      "Venezia", "è",    "un",
                                        "nuovo",  "romanzo", "di",      "Pirandello", "perché",  "Roma", "mare",
                                        "storia", "Milano",  "libertà", "Garibaldi",  "opera",   "arte"};
    // A fixed seed: every call yields the same lines, and a smaller count gives the first lines of
    // a larger one.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, int(std::size(words)) - 1);
    std::uniform_int_distribution<int> length(2, 12);
    std::vector<FoundCard> found;
    found.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        QString title;
        for (int w = length(random); w > 0; --w)
            title += QString::fromUtf8(words[pick(random)]) + QLatin1Char(' ');
        // The day cycles from 1 to 28 and is zero-padded: line i = 30 gets day 03.
        QString line = fitColumn(title, 50) + QStringLiteral("  Data: ") +
                       fitColumn(QStringLiteral("%1/03/2023").arg(i % 28 + 1, 2, 10, QLatin1Char('0')), 10) +
                       QStringLiteral("  Autore: ") + fitColumn(QString::fromUtf8(words[pick(random)]), 30) +
                       QStringLiteral("  Testata: Corriere della Sera");
        line.squeeze(); // as compact as the lines a search builds
        // The second member is i + 1, so the lines are numbered from 1 in the order they were
        // made.
        found.push_back({line, i + 1});
    }
    if (sorted)
        sortListing(found);
    return found;
}

} // namespace benchdata
