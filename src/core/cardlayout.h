#pragma once
// The three card layouts of the archives: fixed-size records of zero-terminated Windows-1252 fields.
// Each field is named after the editor control that shows it ("Titolo" for txtTitolo).

#include <QByteArray>
#include <QString>

#include <cstring>
#include <span>

struct FieldSpec {
    const char* name;    // card field, e.g. "Titolo"
    const char* control; // editor control, e.g. "txtTitolo" or "lblFile01"
    int offset;
    int width; // bytes including the terminating zero
    bool memo; // multi-line field (width 5001), line breaks stored as CR LF
};

constexpr int kMemoWidth = 5001;

// Articles (TSchedaArticolo)
inline constexpr FieldSpec kArticoloFields[] = {
    {"Titolo", "txtTitolo", 0, 251, false},
    {"DataPub", "txtDataPub", 251, 11, false},
    {"Genere", "txtGenere", 262, 51, false},
    {"Autore", "txtAutore", 313, 51, false},
    {"Testata", "txtTestata", 364, 51, false},
    {"NumTestata", "txtNumTestata", 415, 31, false},
    {"Testo", "txtTesto", 446, kMemoWidth, true},
    {"Sintesi", "txtSintesi", 5447, 251, false},
    {"Valutazione", "txtValutazione", 5698, 251, false},
    {"Sito", "txtSito", 5949, 251, false},
    {"Note", "txtNote", 6200, 251, false},
    {"File01", "lblFile01", 6451, 251, false},
    {"File02", "lblFile02", 6702, 251, false},
    {"File03", "lblFile03", 6953, 251, false},
    {"Desc01", "lblDesc01", 7204, 251, false},
    {"Desc02", "lblDesc02", 7455, 251, false},
    {"Desc03", "lblDesc03", 7706, 251, false},
};

// Authors (TSchedaAutore)
inline constexpr FieldSpec kAutoreFields[] = {
    {"Autore", "txtAutore", 0, 51, false},
    {"Nazione", "txtNazione", 51, 51, false},
    {"Periodo", "txtPeriodo", 102, 51, false},
    {"Corrente", "txtCorrente", 153, 51, false},
    {"Generi", "txtGeneri", 204, 251, false},
    {"Biografia", "txtBiografia", 455, kMemoWidth, true},
    {"Opere", "txtOpere", 5456, kMemoWidth, true},
    {"Pensiero", "txtPensiero", 10457, kMemoWidth, true},
    {"Capolavoro", "txtCapolavoro", 15458, 251, false},
    {"Giudizio", "txtGiudizio", 15709, 251, false},
};

// Sources: newspapers, magazines (TSchedaTestata)
inline constexpr FieldSpec kTestataFields[] = {
    {"Testata", "txtTestata", 0, 51, false},
    {"Tipologia", "txtTipologia", 51, 51, false},
    {"Periodicita", "txtPeriodicita", 102, 51, false},
    {"Casa", "txtCasa", 153, 51, false},
    {"Direttore", "txtDirettore", 204, 51, false},
    {"Tiratura", "txtTiratura", 255, 51, false},
    {"Collaboratori", "txtCollaboratori", 306, kMemoWidth, true},
    {"Email", "txtEmail", 5307, 51, false},
    {"Sito", "txtSito", 5358, 251, false},
    {"Telefono", "txtTelefono", 5609, 51, false},
    {"File01", "lblFile01", 5660, 251, false},
    {"File02", "lblFile02", 5911, 251, false},
    {"File03", "lblFile03", 6162, 251, false},
    {"Desc01", "lblDesc01", 6413, 251, false},
    {"Desc02", "lblDesc02", 6664, 251, false},
    {"Desc03", "lblDesc03", 6915, 251, false},
};

// True when the fields follow each other without gaps and fill exactly `size` bytes.
template <std::size_t N> constexpr bool layoutFills(const FieldSpec (&fields)[N], int size) {
    int next = 0;
    for (const FieldSpec& f : fields) {
        if (f.offset != next || f.width < 2)
            return false;
        next += f.width;
    }
    return next == size;
}

constexpr int kArticoloSize = 7957;
constexpr int kAutoreSize = 15960;
constexpr int kTestataSize = 7166;
static_assert(layoutFills(kArticoloFields, kArticoloSize));
static_assert(layoutFills(kAutoreFields, kAutoreSize));
static_assert(layoutFills(kTestataFields, kTestataSize));

struct CardLayout {
    const char* typeName; // "TSchedaArticolo"
    std::span<const FieldSpec> fields;
    int size;
    const FieldSpec* field(QStringView name) const;             // by field name, nullptr if none
    const FieldSpec* fieldByControl(QStringView control) const; // by control name, nullptr if none
};

inline constexpr CardLayout kArticolo{"TSchedaArticolo", kArticoloFields, kArticoloSize};
inline constexpr CardLayout kAutore{"TSchedaAutore", kAutoreFields, kAutoreSize};
inline constexpr CardLayout kTestata{"TSchedaTestata", kTestataFields, kTestataSize};

// The length of a stored field: its bytes up to the first zero, or all `width` bytes if there is none.
inline qsizetype storedLength(const char* field, int width) {
    const void* zero = std::memchr(field, 0, size_t(width));
    return zero ? static_cast<const char*>(zero) - field : width;
}

// Field of a card to text: the bytes up to the first zero (all `width` bytes if there is none),
// from Windows-1252.
QString fieldText(const QByteArray& card, const FieldSpec& field);
QString fieldText(const char* cardData, const FieldSpec& field);

// Text to a field: Windows-1252, cut to width - 1 bytes, a zero byte, the rest of the field zeroed.
// A memo's line breaks become CR LF first, and the cut never leaves half a CR LF pair.
void setFieldText(QByteArray& card, const FieldSpec& field, const QString& text);

// The bytes that setFieldText stores for a text (without the terminating zero). `whole`, when given,
// receives the bytes the text takes before the cut (fieldBytes).
QByteArray encodeField(const QString& text, const FieldSpec& field, qsizetype* whole = nullptr);

// The bytes a text takes in a field before the cut at width - 1: Windows-1252, one byte per
// character or more for one written as its letters (a ligature), a memo's line breaks as CR LF.
qsizetype fieldBytes(QStringView text, const FieldSpec& field);
// How many characters (UTF-16 units) from the start of `text` fit in `budget` bytes of the field,
// never splitting a surrogate pair or a CR LF pair: what a box may take in of a paste.
qsizetype fittingLength(QStringView text, qsizetype budget, const FieldSpec& field);

// A memo's stored text back to the editor's line breaks ("\n").
QString memoFromStored(const QString& stored);

// A blank card of a layout (all zero bytes).
inline QByteArray blankCard(const CardLayout& layout) {
    return QByteArray(layout.size, '\0');
}
