#include "avvio.h"

#include "conventions.h"
#include "help.h"
#include "maker.h"
#include "navigation.h"
#include "picture.h"
#include "shellopen.h"

#include <QLinearGradient>
#include <QPainter>

const QString TfrmAvvio::kSitoWeb = makerSite();

namespace {
// Column layout on the 995 x 692 panel: picture, caption and description under each other.
constexpr int kColumnLeft[] = {62, 387, 712};
constexpr int kColumnWidth = 270;
} // namespace

TfrmAvvio::TfrmAvvio(QWidget* parent) : WorkWindow(QStringLiteral(" Foliarium"), parent) {
    setObjectName(QStringLiteral("TfrmAvvio"));
    FormCreate();

    QWidget* p = panel();
    addPicture(p, "imgIcona", QStringLiteral("avvio_icona"), QRect(465, 18, 64, 64));
    addPicture(p, "imgTitolo", QStringLiteral("avvio_titolo"), QRect(287, 86, 420, 64));
    addPicture(p, "imgSottotitolo", QStringLiteral("avvio_sottotitolo"), QRect(217, 152, 560, 30));

    addPictureButton("imgInfo", QStringLiteral("avvio_info"), QStringLiteral("Informazioni su Foliarium"),
                     QRect(20, 20, 48, 48), &TfrmAvvio::imgInfoClick);
    addPictureButton("imgGuida", QStringLiteral("avvio_guida"), QStringLiteral("Guida all'utilizzo del software"),
                     QRect(927, 20, 48, 48), &TfrmAvvio::imgGuidaClick);

    struct Column {
        const char* picture;
        const char* caption;
        const char* description;
        const char* stem;
        QString name;
        void (TfrmAvvio::*handler)();
    };
    const Column columns[] = {
        {"imgAutori", "btnAutori", "infAutori", "autori", QStringLiteral("Archivio Autori"),
         &TfrmAvvio::imgAutoriClick},
        {"imgGiornali", "btnGiornali", "infGiornali", "giornali", QStringLiteral("Giornali e Riviste"),
         &TfrmAvvio::imgGiornaliClick},
        {"imgTesti", "btnTesti", "infTesti", "testi", QStringLiteral("Schedario Articoli"), &TfrmAvvio::imgTestiClick},
    };
    for (int i = 0; i < 3; ++i) {
        const Column& c = columns[i];
        const int left = kColumnLeft[i];
        const QString stem = QLatin1String(c.stem);
        addPictureButton(c.picture, QStringLiteral("avvio_") + stem, c.name, QRect(left + 35, 214, 200, 170),
                         c.handler);
        addPictureButton(c.caption, QStringLiteral("avvio_cap_") + stem, c.name, QRect(left + 15, 398, 240, 44),
                         c.handler);
        addPictureButton(c.description, QStringLiteral("avvio_inf_") + stem, c.name, QRect(left, 452, kColumnWidth, 72),
                         c.handler);
    }

    addPictureButton("imgSito", QStringLiteral("avvio_sito"), QStringLiteral("Sito Internet di Foliarium"),
                     QRect(277, 576, 440, 56), &TfrmAvvio::imgSitoClick);
    addPictureButton("imgCopyright", QStringLiteral("avvio_copyright"), QStringLiteral("Riconoscimenti"),
                     QRect(20, 624, 48, 48), &TfrmAvvio::imgCopyrightClick);
    addPictureButton("imgEsci", QStringLiteral("avvio_esci"), QStringLiteral("Esci dal programma"),
                     QRect(927, 624, 48, 48), &TfrmAvvio::imgEsciClick);
}

PictureButton* TfrmAvvio::addPictureButton(const char* name, const QString& picture, const QString& accessibleName,
                                           const QRect& geometry, void (TfrmAvvio::*handler)()) {
    auto* button = new PictureButton(QStringLiteral(":/pictures/%1.svg").arg(picture), panel());
    nameControl(button, name, accessibleName);
    button->setGeometry(geometry);
    connect(button, &PictureButton::clicked, this, handler);
    return button;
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
    endProgram();
}
