/*
 * Builds and runs the year selector of the articles archive: a year box, an "Apri" button and the
 * help and exit pictures. Key presses on the year box go through eventFilter to
 * txtAnnoPreventiviKeyDown, which lets only digits and editing keys through, and keepDigits strips
 * anything else that arrives by pasting or dropping. "Apri" points the articles editor's lblFile
 * label at the chosen year's file, retitles that editor, then writes "servizi" into the hidden
 * m_memory label and closes. FormClose reads that label to hand over to the articles editor, or
 * else to the start window. FormShow resets it to "avvio" on every show.
 */
#include "menuservizi.h"

#include "bibliografie.h"

#include "core/programfolder.h"
#include "core/text.h"
#include "shell/conventions.h"
#include "shell/messages.h"
#include "shell/navigation.h"
#include "shell/picture.h"

#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

const QString TfrmMenuServizi::kFourDigits =
    QStringLiteral("Attenzione: indicare l'anno solare utilizzando quattro cifre.");

TfrmMenuServizi::TfrmMenuServizi(QWidget* parent)
    : WorkWindow(QStringLiteral(" Foliarium - Schedario Articoli"), parent) {
    setObjectName(QStringLiteral("TfrmMenuServizi"));
    setProcessFormats();
    QWidget* p = panel();
    p->setAttribute(Qt::WA_StyledBackground);
    p->setStyleSheet(QStringLiteral("#shpContainer { background: #DCE4F0; }"));

    addPicture(p, "icoTitolo", QStringLiteral("anni_titolo"), QRect(96, 40, 803, 120));
    addPicture(p, "icoLogo01", QStringLiteral("anni_logo"), QRect(96, 290, 110, 130));
    addPicture(p, "icoLogo02", QStringLiteral("anni_logo"), QRect(226, 290, 110, 130));
    addPicture(p, "icoLogo03", QStringLiteral("anni_logo"), QRect(356, 290, 110, 130));

    auto* info = new QLabel(
        QStringLiteral("Utilizzare questo ambiente per catalogare gli articoli giornalistici in schedari annuali."), p);
    nameControl(info, "lblInfo", info->text());
    info->setFont(QFont(QStringLiteral("Verdana"), 10));
    info->move(96, 220);
    info->adjustSize();

    auto* heading = new QLabel(QStringLiteral("Schedario Articoli:"), p);
    nameControl(heading, "intAnnoPreventivi", heading->text());
    heading->setFont(QFont(QStringLiteral("Verdana"), 12, QFont::Bold));
    heading->setStyleSheet(QStringLiteral("QLabel { color: #FFFFFF; background: #1F3A6B; padding: 2px 8px; }"));
    heading->move(476, 316);
    heading->adjustSize();

    auto* caption = new QLabel(QStringLiteral("Anno:"), p);
    nameControl(caption, "titAnnoPreventivi", caption->text());
    caption->setFont(QFont(QStringLiteral("Verdana"), 20, QFont::Bold));
    // The caption is sized before it is placed, so its real width is known. With a width of 90, x
    // becomes 492 and the right edge stays at 582, 6 px before the year box at 588.
    caption->adjustSize();
    // Designed at 506, 361; a wider substitute font must not run into the year box.
    caption->move(qMin(506, 582 - caption->width()), 361);

    m_anno = new QLineEdit(p);
    nameControl(m_anno, "txtAnnoPreventivi", QStringLiteral("Anno"));
    m_anno->setFont(QFont(QStringLiteral("Verdana"), 14, QFont::Bold));
    m_anno->setGeometry(588, 362, 93, 28);
    // Four characters at most; "Apri" still requires exactly four.
    m_anno->setMaxLength(4);
    m_anno->installEventFilter(this);
    connect(m_anno, &QLineEdit::textEdited, this, &TfrmMenuServizi::keepDigits);
    caption->setBuddy(m_anno);

    m_apri = new QPushButton(QStringLiteral("Apri"), p);
    nameControl(m_apri, "btnApriPreventivi", QStringLiteral("Apri"));
    m_apri->setAccessibleDescription(QStringLiteral("Apri lo schedario degli articoli dell'anno indicato."));
    m_apri->setGeometry(694, 362, 112, 28);
    QWidget::setTabOrder(m_anno, m_apri);
    connect(m_apri, &QPushButton::clicked, this, &TfrmMenuServizi::btnApriPreventiviClick);

    auto* guida = new PictureButton(QStringLiteral(":/pictures/anni_guida.svg"), p);
    nameControl(guida, "imgGuida", QStringLiteral("Guida"));
    guida->setAccessibleDescription(QStringLiteral("Visualizza la pagina della guida sullo schedario degli articoli."));
    guida->setGeometry(34, 604, 141, 67);
    connect(guida, &QAbstractButton::clicked, this, &TfrmMenuServizi::imgGuidaClick);

    auto* esci = new PictureButton(QStringLiteral(":/pictures/anni_esci.svg"), p);
    nameControl(esci, "imgEsci", QStringLiteral("Esci"));
    esci->setAccessibleDescription(QStringLiteral("Torna al menu principale."));
    esci->setToolTip(esci->accessibleDescription());
    esci->setGeometry(818, 604, 140, 67);
    connect(esci, &QAbstractButton::clicked, this, &TfrmMenuServizi::imgEsciClick);

    // The year, "Apri", then the two pictures left to right. A focused "Apri" answers Enter, so
    // year, Enter, Enter opens the year.
    QWidget::setTabOrder(m_apri, guida);
    QWidget::setTabOrder(guida, esci);
    enterPresses(m_apri);
    auto* keys = new CommandKeys(this);
    keys->add(guida, QKeySequence(Qt::Key_F1), QStringLiteral("F1"));

    // This hidden label records how the window was left; FormClose reads it after close().
    m_memory = new QLabel(QStringLiteral("avvio"), p);
    nameControl(m_memory, "lblMemory", QString());
    m_memory->hide();
}

void TfrmMenuServizi::FormShow() {
    // The current year is proposed on each show. The label goes back to "avvio", so a close that
    // is not an opening returns to the start window.
    m_anno->setText(QDate::currentDate().toString(QStringLiteral("yyyy")));
    m_memory->setText(QStringLiteral("avvio"));
    m_anno->setFocus(Qt::OtherFocusReason);
}

bool TfrmMenuServizi::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the year box are diverted. A true result from the handler swallows the
    // key.
    if (watched == m_anno && event->type() == QEvent::KeyPress)
        return txtAnnoPreventiviKeyDown(static_cast<QKeyEvent*>(event));
    return WorkWindow::eventFilter(watched, event);
}

bool TfrmMenuServizi::txtAnnoPreventiviKeyDown(QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter only moves the focus; the focused "Apri" then takes the next Enter.
        m_apri->setFocus(Qt::TabFocusReason);
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    // Tab and Shift+Tab only move the focus on; they never reach the box as text.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // These keys reach the box unchanged.
        return false;
    default:
        break;
    }
    const QString typed = key->text();
    // Only a single digit passes. Keys without text, such as Home, End or the arrows up and down,
    // have an empty text() and are swallowed.
    if (typed.size() == 1 && typed[0] >= QLatin1Char('0') && typed[0] <= QLatin1Char('9'))
        return false;
    return true; // swallowed: the box receives nothing
}

void TfrmMenuServizi::keepDigits() {
    const QString current = m_anno->text();
    QString digits;
    // The cursor moves back once for each non-digit removed before it. For "20a2" with the cursor
    // at 3, the result is "202" with the cursor at 2, where the "a" stood.
    int cursor = m_anno->cursorPosition();
    for (int i = 0; i < current.size(); ++i) {
        if (current[i] >= QLatin1Char('0') && current[i] <= QLatin1Char('9'))
            digits.append(current[i]);
        else if (i < m_anno->cursorPosition())
            --cursor;
    }
    // The text is set only when something was removed, so an all-digit edit keeps its cursor
    // untouched. textEdited does not fire for this setText.
    if (digits != current) {
        m_anno->setText(digits);
        m_anno->setCursorPosition(cursor);
    }
}

void TfrmMenuServizi::btnApriPreventiviClick() {
    // Only the length is checked, and it is checked before trimming.
    if (m_anno->text().size() != 4) {
        showMessage(this, MessageKind::Warning, kFourDigits);
        m_anno->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString year = text::trimmed(m_anno->text());
    // The articles editor may not exist yet, so it is updated only when present. Its file is the
    // four digits plus ".art" in the program folder.
    if (QWidget* editor = longLived().bibliografie) {
        if (auto* lblFile = editor->findChild<QLabel*>(QStringLiteral("lblFile")))
            lblFile->setText(programFolder() + year + QStringLiteral(".art"));
        editor->setWindowTitle(TfrmBibliografie::kCaptionOfYear + year);
    }
    // This makes FormClose hand over to the articles editor and not to the start window.
    m_memory->setText(QStringLiteral("servizi"));
    close();
}

void TfrmMenuServizi::imgEsciClick() {
    // m_memory stays "avvio", so FormClose returns to the start window.
    close();
}

void TfrmMenuServizi::FormClose() {
    const QString role = text::trimmed(m_memory->text());
    if (role == QLatin1String("servizi"))
        handOver(this, longLived().bibliografie);
    else
        handOver(this, longLived().avvio);
}
