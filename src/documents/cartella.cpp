/*
 * A fixed-size dialog that opens the folder of an author's card. The caller passes the card number
 * through setCardNumber before exec, and the number waits in a hidden label until "Apri cartella"
 * reads it back, checks it with authorfolders::isCardNumber, creates the folder from
 * authorfolders::folderOf when it is missing and hands the quoted path to TMisc::Open. Both
 * buttons close the dialog: "Apri cartella" accepts whether or not a folder was opened, and
 * "Chiudi" rejects without touching the disk.
 */
#include "cartella.h"

#include "core/attachments.h"
#include "core/text.h"
#include "shell/conventions.h"
#include "shell/navigation.h"
#include "shell/onscreen.h"
#include "shell/picture.h"
#include "shell/shellopen.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>

const QString TfrmCartella::kCaption = QStringLiteral(" Gestione cartella abbinata alla scheda corrente");

namespace {

constexpr int kWidth = 671;
constexpr int kHeight = 545;

// A point size of 0 or less keeps the font's default size, which is what the close button asks
// for. Auto-default is off, so a button that takes focus does not become the dialog's default
// button.
QPushButton* addButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry, int points) {
    auto* button = new QPushButton(caption, parent);
    nameControl(button, name, caption);
    button->setGeometry(geometry);
    QFont font(QStringLiteral("Verdana"));
    if (points > 0)
        font.setPointSize(points);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    return button;
}

// A flat strip 628 pixels wide and 10 high at the given top, used to divide the dialog's sections.
void addBar(QWidget* parent, const char* name, int top) {
    auto* bar = new QFrame(parent);
    nameControl(bar, name, QString());
    bar->setGeometry(21, top, 628, 10);
    bar->setStyleSheet(QStringLiteral("#%1 { background: #4169E1; border: none; }").arg(QLatin1String(name)));
}

} // namespace

TfrmCartella::TfrmCartella(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    // FormCreate
    setProcessFormats();
    setObjectName(QStringLiteral("TfrmCartella"));
    setWindowTitle(kCaption);
    setAccessibleName(kCaption.trimmed());
    setFixedSize(kWidth, kHeight);
    keepOnScreen(this);

    // The white panel is created before the pictures and buttons, so as an earlier sibling it is
    // painted beneath them and over the gradient.
    auto* sfondo = new QFrame(this);
    nameControl(sfondo, "shpSfondo", QString());
    sfondo->setGeometry(15, 23, 640, 458);
    sfondo->setStyleSheet(QStringLiteral("#shpSfondo { background: #FFFFFF; border: none; }"));

    addPicture(this, "icoTitolo", QStringLiteral("cartella_titolo"), QRect(21, 29, 628, 24))
        ->setAccessibleName(QStringLiteral("Cartella dell'autore"));
    addPicture(this, "icoIstruzioni01", QStringLiteral("cartella_istruzioni01"), QRect(21, 61, 589, 64))
        ->setAccessibleName(QStringLiteral("Con il pulsante Apri cartella si apre la cartella riservata a questo "
                                           "autore, creata alla prima apertura."));
    addBar(this, "shpSepara01", 133);
    addPicture(this, "icoCartella", QStringLiteral("cartella_cartella"), QRect(255, 167, 157, 129))
        ->setAccessibleName(QStringLiteral("Cartella"));
    QPushButton* apri =
        addButton(this, "btnApriCartella", QStringLiteral("Apri cartella"), QRect(231, 311, 205, 34), 12);
    addBar(this, "shpSepara02", 369);
    addPicture(this, "icoIstruzioni02", QStringLiteral("cartella_istruzioni02"), QRect(21, 389, 581, 64))
        ->setAccessibleName(QStringLiteral("Nella cartella si possono conservare le opere dell'autore in formato "
                                           "digitale e ogni altro file che lo riguarda."));
    addBar(this, "shpSepara03", 465);
    QPushButton* chiudi = addButton(this, "btnChiudi", QStringLiteral("Chiudi"), QRect(255, 499, 161, 33), 0);

    // Never shown: it only holds the card number between setCardNumber and the button press.
    m_lblMemory = new QLabel(this);
    nameControl(m_lblMemory, "lblMemory", QString());
    m_lblMemory->hide();

    setTabOrder(apri, chiudi);
    enterPressesButtons(this);
    connect(apri, &QPushButton::clicked, this, &TfrmCartella::btnApriCartellaClick);
    connect(chiudi, &QPushButton::clicked, this, &TfrmCartella::btnChiudiClick);
}

void TfrmCartella::setCardNumber(const QString& number) {
    m_lblMemory->setText(number);
}

void TfrmCartella::btnApriCartellaClick() {
    // Spaces around the number, as the editor's label may hold them, are trimmed off before the
    // check.
    const QString number = text::trimmed(m_lblMemory->text());
    // Only a card number forms a path: anything else could name a folder outside the program's.
    if (authorfolders::isCardNumber(number)) {
        const QString folder = authorfolders::folderOf(number);
        // An existing folder and its files stay as they are. A folder that cannot be created is
        // not reported: the desktop then has nothing to show.
        if (!QDir().mkpath(folder))
            qWarning("author folder not created: %s", qUtf8Printable(folder));
        TMisc::Open(QLatin1Char('"') + folder + QLatin1Char('"'));
    } else {
        qWarning("author folder not opened: \"%s\" is not a card number", qUtf8Printable(number));
    }
    // Reached on both branches: a number that fails the check is only logged, and the dialog still
    // closes as accepted.
    accept();
}

void TfrmCartella::btnChiudiClick() {
    reject();
}

// Black at the top fading to white at the bottom, over the whole window.
void TfrmCartella::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, Qt::white);
    painter.fillRect(rect(), gradient);
}

// Centred only for shows the program asks for, such as exec; a spontaneous show from the window
// system leaves the window wherever the user moved it.
void TfrmCartella::showEvent(QShowEvent* event) {
    if (!event->spontaneous())
        centreOnScreen(this);
    QDialog::showEvent(event);
}
