/*
 * The main menu window lays pictures on its panel as buttons. Each click hands the program over to
 * another window, or opens the information, the guide, the credits or the web site, or exits.
 * Every button is made by addPictureButton from a picture resource, a name and a hint. Eight of
 * them sit in a three-by-three grid, m_arrowGrid, which gives both the Tab order and the arrow-key
 * moves handled in eventFilter. Each showing puts focus on the authors archive, and closing the
 * window ends the program.
 */
#include "avvio.h"

#include "conventions.h"
#include "help.h"
#include "maker.h"
#include "navigation.h"
#include "picture.h"
#include "shellopen.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

const QString TfrmAvvio::kSitoWeb = makerSite();

namespace {
// Column layout on the 995 x 692 panel: picture, caption and description under each other.
constexpr int kColumnLeft[] = {62, 387, 712};
// The pieces of a column are centred in this width. The 200-wide picture at left + 35 and the
// 240-wide caption at left + 15 leave equal room on both sides, and the description fills the
// whole width.
constexpr int kColumnWidth = 270;
} // namespace

TfrmAvvio::TfrmAvvio(QWidget* parent) : WorkWindow(QStringLiteral(" Foliarium"), parent) {
    setObjectName(QStringLiteral("TfrmAvvio"));
    FormCreate();

    QWidget* p = panel();
    addPicture(p, "imgIcona", QStringLiteral("avvio_icona"), QRect(465, 18, 64, 64));
    addPicture(p, "imgTitolo", QStringLiteral("avvio_titolo"), QRect(287, 86, 420, 64));
    addPicture(p, "imgSottotitolo", QStringLiteral("avvio_sottotitolo"), QRect(217, 152, 560, 30));

    PictureButton* info = addPictureButton(
        "imgInfo", QStringLiteral("avvio_info"), QStringLiteral("Informazioni su Foliarium"),
        QStringLiteral("Mostra le informazioni sul programma."), QRect(20, 20, 48, 48), &TfrmAvvio::imgInfoClick);
    PictureButton* guida = addPictureButton(
        "imgGuida", QStringLiteral("avvio_guida"), QStringLiteral("Guida all'utilizzo del software"),
        QStringLiteral("Visualizza la guida del programma."), QRect(927, 20, 48, 48), &TfrmAvvio::imgGuidaClick);

    // One archive column: the object names of its three buttons, the stem of their picture
    // resources, the accessible name and hint they share, and the slot all three call.
    struct Column {
        const char* picture;
        const char* caption;
        const char* description;
        const char* stem;
        QString name;
        QString hint;
        void (TfrmAvvio::*handler)();
    };
    const Column columns[] = {
        {"imgAutori", "btnAutori", "infAutori", "autori", QStringLiteral("Archivio Autori"),
         QStringLiteral("Apri l'archivio degli autori."), &TfrmAvvio::imgAutoriClick},
        {"imgGiornali", "btnGiornali", "infGiornali", "giornali", QStringLiteral("Giornali e Riviste"),
         QStringLiteral("Apri l'archivio dei giornali, delle riviste e delle altre pubblicazioni."),
         &TfrmAvvio::imgGiornaliClick},
        {"imgTesti", "btnTesti", "infTesti", "testi", QStringLiteral("Schedario Articoli"),
         QStringLiteral("Scegli l'anno e apri lo schedario degli articoli."), &TfrmAvvio::imgTestiClick},
    };
    PictureButton* archives[3] = {};
    for (int i = 0; i < 3; ++i) {
        const Column& c = columns[i];
        const int left = kColumnLeft[i];
        const QString stem = QLatin1String(c.stem);
        archives[i] = addPictureButton(c.picture, QStringLiteral("avvio_") + stem, c.name, c.hint,
                                       QRect(left + 35, 214, 200, 170), c.handler);
        // The caption and the description open the same archive: the keyboard stops at the column once,
        // on its picture; a screen reader finds all three as buttons of the same name.
        for (PictureButton* same : {addPictureButton(c.caption, QStringLiteral("avvio_cap_") + stem, c.name, c.hint,
                                                     QRect(left + 15, 398, 240, 44), c.handler),
                                    addPictureButton(c.description, QStringLiteral("avvio_inf_") + stem, c.name, c.hint,
                                                     QRect(left, 452, kColumnWidth, 72), c.handler)})
            same->setFocusPolicy(Qt::NoFocus);
    }

    PictureButton* sito = addPictureButton(
        "imgSito", QStringLiteral("avvio_sito"), QStringLiteral("Sito Internet di Foliarium"),
        QStringLiteral("Apri il sito Internet di Foliarium."), QRect(277, 576, 440, 56), &TfrmAvvio::imgSitoClick);
    PictureButton* copyright = addPictureButton(
        "imgCopyright", QStringLiteral("avvio_copyright"), QStringLiteral("Riconoscimenti"),
        QStringLiteral("Mostra i riconoscimenti."), QRect(20, 624, 48, 48), &TfrmAvvio::imgCopyrightClick);
    PictureButton* esci =
        addPictureButton("imgEsci", QStringLiteral("avvio_esci"), QStringLiteral("Esci dal programma"),
                         QStringLiteral("Chiudi il programma."), QRect(927, 624, 48, 48), &TfrmAvvio::imgEsciClick);

    // The arrow keys move over the window as it looks: the two top corners, the three archives, and
    // the bottom corners with the web banner between them.
    m_arrowGrid = {{{info, nullptr, guida}, {archives[0], archives[1], archives[2]}, {copyright, sito, esci}}};
    // Tab follows the grid row by row and skips its empty place: info, guide, the three archives,
    // credits, web banner, exit. Each button also gets this window as its event filter, for the
    // arrow keys.
    QWidget* previous = nullptr;
    for (const auto& row : m_arrowGrid)
        for (PictureButton* b : row) {
            if (!b)
                continue;
            b->installEventFilter(this);
            if (previous)
                setTabOrder(previous, b);
            previous = b;
        }

    auto* keys = new CommandKeys(this);
    keys->add(guida, QKeySequence(Qt::Key_F1), QStringLiteral("F1"));
}

PictureButton* TfrmAvvio::addPictureButton(const char* name, const QString& picture, const QString& accessibleName,
                                           const QString& hint, const QRect& geometry, void (TfrmAvvio::*handler)()) {
    // The picture name selects an SVG from the resources. The hint serves as both the tooltip and
    // the accessible description, and a click calls the given member of this window.
    auto* button = new PictureButton(QStringLiteral(":/pictures/%1.svg").arg(picture), panel());
    nameControl(button, name, accessibleName);
    button->setAccessibleDescription(hint);
    button->setToolTip(hint);
    button->setGeometry(geometry);
    connect(button, &PictureButton::clicked, this, handler);
    return button;
}

// Each showing starts with the authors archive under the keyboard, so Enter opens it.
void TfrmAvvio::FormShow() {
    // m_arrowGrid[1][0] is archives[0], the authors picture.
    m_arrowGrid[1][0]->setFocus(Qt::OtherFocusReason);
}

bool TfrmAvvio::eventFilter(QObject* watched, QEvent* event) {
    // Only presses of the four arrow keys are taken here; every other event and every other key
    // goes on to WorkWindow.
    if (event->type() != QEvent::KeyPress)
        return WorkWindow::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    int dRow = 0, dColumn = 0;
    switch (key->key()) {
    case Qt::Key_Left:
        dColumn = -1;
        break;
    case Qt::Key_Right:
        dColumn = 1;
        break;
    case Qt::Key_Up:
        dRow = -1;
        break;
    case Qt::Key_Down:
        dRow = 1;
        break;
    default:
        return WorkWindow::eventFilter(watched, event);
    }
    // Finds where the watched button sits in the grid; a watched object that is not in it falls
    // through to WorkWindow.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            if (m_arrowGrid[r][c] != watched)
                continue;
            // Over the empty place between the top corners to the next picture; at an edge the focus stays.
            for (int row = r + dRow, column = c + dColumn; row >= 0 && row < 3 && column >= 0 && column < 3;
                 row += dRow, column += dColumn) {
                // Right from info at (0,0) steps over the empty (0,1) and lands on the guide at
                // (0,2). Up from the middle archive at (1,1) finds (0,1) empty, then row −1 ends
                // the walk and focus stays.
                if (m_arrowGrid[row][column]) {
                    m_arrowGrid[row][column]->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
            // The arrow is used up even when focus stays, so at an edge it does nothing else.
            return true;
        }
    return WorkWindow::eventFilter(watched, event);
}

void TfrmAvvio::FormCreate() {
    setProcessFormats();
}

// Closing the main menu ends the program, although the password window came first.
void TfrmAvvio::FormClose() {
    endProgram();
}

void TfrmAvvio::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A vertical gradient over the window's height, pale blue at the top to white at the bottom.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0.0, QColor(0xDC, 0xE6, 0xF5));
    gradient.setColorAt(1.0, Qt::white);
    p.fillRect(rect(), gradient);
}

void TfrmAvvio::imgAutoriClick() {
    handOver(this, longLived().autori);
}

void TfrmAvvio::imgGiornaliClick() {
    handOver(this, longLived().testate);
}

void TfrmAvvio::imgTestiClick() {
    // The articles picture goes to the menuServizi window, not straight to an articles editor; its
    // hint speaks of choosing the year first.
    handOver(this, longLived().menuServizi);
}

void TfrmAvvio::imgInfoClick() {
    showInfo(this);
}

void TfrmAvvio::imgGuidaClick() {
    showHelp(this, HelpTopic::Avvio);
}

// The credits picture opens the credits window.
void TfrmAvvio::imgCopyrightClick() {
    showCredits(this);
}

void TfrmAvvio::imgSitoClick() {
    TMisc::Open(kSitoWeb);
}

void TfrmAvvio::imgEsciClick() {
    // Exit ends the program just as closing the window does.
    endProgram();
}
