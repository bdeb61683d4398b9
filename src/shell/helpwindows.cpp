/*
 * LinkWindow is the shared frame of the help, information and credits windows: a fixed-size dialog
 * painted with a vertical gradient, a "Chiudi" button that accepts it, and one link label with its
 * icon. The label and icon hand their mouse and key events to this window's event filter. Each
 * subclass adds its pictures, calls addLink, places the button and supplies lnkWebClick, which
 * passes a target to TMisc::Open. Placement happens when the program shows the window, through the
 * virtual placeWindow, which TfrmSplash overrides to centre on its opener.
 */
#include "helpwindows.h"

#include "conventions.h"
#include "core/programfolder.h"
#include "helptexts.h"
#include "maker.h"
#include "onscreen.h"
#include "picture.h"
#include "shellopen.h"

#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

#include <utility>

const QColor LinkWindow::kLinkColour(0x00, 0x00, 0x8B);
const QColor LinkWindow::kPressedColour(0xFF, 0xA5, 0x00);

namespace {
const QColor kCrimson(0xDC, 0x14, 0x3C);
const QColor kLightBlue(0xAD, 0xD8, 0xE6);
const QColor kDarkBrown(0x3B, 0x24, 0x14);
} // namespace

// ---- the common frame

LinkWindow::LinkWindow(QWidget* owner, const char* objectName, const QString& caption, const QSize& clientSize,
                       const QColor& top, const QColor& bottom)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_top(top), m_bottom(bottom) {
    setObjectName(QLatin1String(objectName));
    setWindowTitle(caption);
    setAccessibleName(caption.trimmed());
    setFixedSize(clientSize);
    // The fixed size set just before is what lets keepOnScreen treat the window as fixed-size
    // (minimum equals maximum), so on a smaller screen its controls are wrapped in a scroll area
    // instead of being shrunk.
    keepOnScreen(this);

    m_btnChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    nameControl(m_btnChiudi, "btnChiudi", QStringLiteral("Chiudi"));
    connect(m_btnChiudi, &QPushButton::clicked, this, &LinkWindow::btnChiudiClick);
}

void LinkWindow::addLink(const char* iconName, const QString& picture, const QString& iconHint,
                         const QRect& iconGeometry, const QString& text, const QRect& linkGeometry) {
    // m_icon and m_lnkWeb are overwritten on each call, so a window carries one link, and the
    // event filter only recognises the pair from the last call.
    m_icon = addPicture(this, iconName, picture, iconGeometry);
    m_icon->setAccessibleName(iconHint);
    m_icon->setCursor(Qt::PointingHandCursor);
    m_icon->installEventFilter(this);

    m_lnkWeb = new QLabel(text, this);
    nameControl(m_lnkWeb, "lnkWeb", text);
    m_lnkWeb->setGeometry(linkGeometry);
    QFont font(QStringLiteral("Tahoma"), 14);
    font.setUnderline(true);
    m_lnkWeb->setFont(font);
    m_lnkWeb->setCursor(Qt::PointingHandCursor);
    // Both controls report to this window's eventFilter, which consumes their mouse presses and
    // releases so they never reach the controls themselves.
    m_lnkWeb->installEventFilter(this);
    // The link is reached by Tab too, framed while it has the focus, and opened by Enter or Space.
    m_lnkWeb->setFocusPolicy(Qt::TabFocus);
    m_lnkWeb->setAccessibleDescription(iconHint);
    m_lnkWeb->setStyleSheet(QStringLiteral("QLabel:focus { border: 2px solid #1F3A6B; }"));
    // m_btnChiudi already exists from the base constructor, so addLink can order it after the
    // link; subclasses call addLink before positioning the button.
    setTabOrder(m_lnkWeb, m_btnChiudi);
    setLinkColour(kLinkColour);
}

QColor LinkWindow::linkColour() const {
    // Read back from the palette, so it reflects the last setLinkColour, the pressed colour while
    // the left button is held.
    return m_lnkWeb->palette().color(QPalette::WindowText);
}

void LinkWindow::setLinkColour(const QColor& colour) {
    QPalette p = m_lnkWeb->palette();
    p.setColor(QPalette::WindowText, colour);
    m_lnkWeb->setPalette(p);
}

void LinkWindow::lnkWebMouseDown() {
    setLinkColour(kPressedColour);
}

void LinkWindow::lnkWebMouseUp() {
    setLinkColour(kLinkColour);
}

void LinkWindow::btnChiudiClick() {
    accept();
}

// Enter or Space on the focused link, with no Shift, Ctrl or Alt, opens the target once.
// Auto-repeated presses are swallowed without opening again, and returning true keeps the key from
// reaching the dialog's own handling.
bool LinkWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_lnkWeb && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if ((isEnterKey(key->key()) || key->key() == Qt::Key_Space) &&
            !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            if (!key->isAutoRepeat())
                lnkWebClick();
            return true;
        }
    }
    if (watched == m_lnkWeb || watched == m_icon) {
        auto* control = static_cast<QWidget*>(watched);
        // Only the left button turns the link to the pressed colour; other buttons are still
        // swallowed so the controls get no press at all.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // The first click of a double click has opened the target already.
                m_doublePress = event->type() == QEvent::MouseButtonDblClick;
                lnkWebMouseDown();
            }
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton)
                return true;
            lnkWebMouseUp();
            // A click is a release over the control that was pressed; released elsewhere, nothing opens.
            const bool again = std::exchange(m_doublePress, false);
            // The release position is in the watched control's own coordinates, so its rect() is
            // the test; a release dragged off the control only restores the colour.
            if (!again && control->rect().contains(mouse->position().toPoint()))
                lnkWebClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LinkWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The gradient runs over the full height, from m_top to m_bottom; the white band drawn
    // afterwards covers its top m_whiteBand pixels, and 0 leaves no band.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, m_top);
    gradient.setColorAt(1, m_bottom);
    painter.fillRect(rect(), gradient);
    if (m_whiteBand > 0)
        painter.fillRect(QRect(0, 0, width(), m_whiteBand), Qt::white);
}

void LinkWindow::keyPressEvent(QKeyEvent* event) {
    // "Chiudi" is the only way out: Escape does not close the window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LinkWindow::showEvent(QShowEvent* event) {
    // Only shows requested by the program reposition the window; spontaneous ones from the window
    // system leave it where it is.
    if (!event->spontaneous())
        placeWindow();
    QDialog::showEvent(event);
}

void LinkWindow::placeWindow() {
    centreOnScreen(this);
}

// ---- help

const QString TfrmGuida::kNoTopic = QStringLiteral("Argomento della guida.");
const QString TfrmGuida::kGuideFile = QStringLiteral("Guida.pdf");

TfrmGuida::TfrmGuida(QWidget* owner)
    : LinkWindow(owner, "TfrmGuida", QStringLiteral(" Guida all'utilizzo del software"), QSize(670, 572), Qt::white,
                 kLightBlue) {
    // The 85-pixel white band sits behind the banner, which spans y 8 to 77.
    setWhiteBand(85);
    addPicture(this, "imgLogo", QStringLiteral("guida_banner"), QRect(41, 8, 587, 69))
        ->setAccessibleName(QStringLiteral("Foliarium"));

    // The title reads kNoTopic until setTopic replaces it.
    m_lblTitolo = new QLabel(kNoTopic, this);
    nameControl(m_lblTitolo, "lblTitolo", QStringLiteral("Argomento della guida"));
    m_lblTitolo->setGeometry(22, 96, 625, 32);
    m_lblTitolo->setFont(QFont(QStringLiteral("Arial"), 16, QFont::Bold));
    QPalette p = m_lblTitolo->palette();
    p.setColor(QPalette::WindowText, kCrimson);
    m_lblTitolo->setPalette(p);

    m_txtGuida = new QPlainTextEdit(this);
    nameControl(m_txtGuida, "txtGuida", QStringLiteral("Testo della guida"));
    m_txtGuida->setGeometry(22, 136, 625, 350);
    m_txtGuida->setReadOnly(true);
    m_txtGuida->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_txtGuida->setFont(QFont(QStringLiteral("Verdana"), 12, QFont::Bold));

    addLink("imgPDF", QStringLiteral("icona_pdf"), QStringLiteral("Guida in formato PDF"), QRect(22, 500, 32, 32),
            QStringLiteral("Visualizza guida in formato PDF"), QRect(62, 502, 340, 28));
    m_btnChiudi->setGeometry(547, 526, 100, 30);
    m_btnChiudi->setFocus();
}

void TfrmGuida::setTopic(HelpTopic topic) {
    const HelpText text = helpText(topic);
    m_lblTitolo->setText(text.title);
    m_lblTitolo->setAccessibleName(text.title);
    // m_body keeps the joined string exactly as built, with its CR LF pairs, so body() returns it
    // regardless of how the editor stores line breaks.
    m_body = helpBody(text.paragraphs);
    m_txtGuida->setPlainText(m_body);
}

void TfrmGuida::lnkWebClick() {
    // Every subclass resets the colour first, so a click arriving from the keyboard or the mouse
    // ends with the normal link colour.
    setLinkColour(kLinkColour);
    // The guide's path is programFolder() followed directly by kGuideFile, wrapped in double
    // quotes so a folder containing spaces stays one argument.
    TMisc::Open(QLatin1Char('"') + programFolder() + kGuideFile + QLatin1Char('"'));
}

// ---- information

TfrmInfo::TfrmInfo(QWidget* owner)
    : LinkWindow(owner, "TfrmInfo", QStringLiteral(" Informazioni su Foliarium"), QSize(473, 579), Qt::black,
                 Qt::white) {
    setWhiteBand(70);
    addPicture(this, "imgLogo", QStringLiteral("info_banner"), QRect(40, 8, 392, 54))
        ->setAccessibleName(QStringLiteral("Foliarium"));
    addPicture(this, "imgWarning", QStringLiteral("info_immagine"), QRect(24, 92, 425, 249))
        ->setAccessibleName(QStringLiteral("Informazioni su Foliarium"));
    addLink("imgEmail", QStringLiteral("icona_email"), QStringLiteral("Scrivi a Foliarium"), QRect(90, 372, 32, 32),
            makerEmail(), QRect(130, 374, 300, 28));
    m_btnChiudi->setGeometry(186, 524, 100, 30);
    m_btnChiudi->setFocus();
}

QString TfrmInfo::mailLink() {
    // Example: the result is a double quote, "mailto:", the address, "?subject=Software
    // Foliarium&body=" and the greeting, then a closing quote; spaces stay as they are.
    return QStringLiteral("\"mailto:") + makerEmail() + QStringLiteral("?subject=") +
           QStringLiteral("Software Foliarium") + QStringLiteral("&body=") +
           QStringLiteral("Salve, desidererei avere le seguenti informazioni sul software in oggetto:") +
           QLatin1Char('"');
}

void TfrmInfo::lnkWebClick() {
    setLinkColour(kLinkColour);
    TMisc::Open(mailLink());
}

// ---- credits

const QString TfrmSplash::kCaption = QStringLiteral(" Foliarium - Ideato e realizzato da Foliarium Software");

TfrmSplash::TfrmSplash(QWidget* owner)
    : LinkWindow(owner, "TfrmSplash", kCaption, QSize(661, 467), Qt::white, kDarkBrown) {
    addPicture(this, "imgLogo", QStringLiteral("splash_logo"), QRect(18, 12, 625, 380))
        ->setAccessibleName(QStringLiteral("Foliarium"));
    // The label shows only what follows "://", the host without the scheme, while lnkWebClick
    // opens the full makerSite() address.
    const QString site = makerSite().section(QStringLiteral("://"), 1);
    addLink("imgWeb", QStringLiteral("icona_web"), QStringLiteral("Sito Internet di Foliarium"),
            QRect(190, 410, 32, 32), site, QRect(230, 412, 260, 28));
    m_btnChiudi->setGeometry(541, 414, 100, 30);
    m_btnChiudi->setFocus();
}

void TfrmSplash::lnkWebClick() {
    setLinkColour(kLinkColour);
    TMisc::Open(makerSite());
}

void TfrmSplash::placeWindow() {
    // The opener is the top-level window of the parent, so a window opened from a child control
    // still centres on the whole window.
    const QWidget* opener = parentWidget() ? parentWidget()->window() : nullptr;
    // With no parent, or a hidden one, the splash falls back to the screen centre.
    if (!opener || !opener->isVisible()) {
        centreOnScreen(this);
        return;
    }
    // Centring the frame rather than the client area, then moving by the frame's top-left, centres
    // the whole window, title bar included, over the opener's frame.
    QRect frame = frameGeometry();
    frame.moveCenter(opener->frameGeometry().center());
    move(frame.topLeft());
}
