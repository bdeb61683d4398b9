#pragma once
// What the editor tests share: cards built byte by byte, archives written and read back, typing and
// clicking as the user does.

#include "support/cards.h"
#include "support/testfiles.h"
#include "support/testsupport.h"

#include "archive/recordeditor.h"
#include "core/cardlayout.h"
#include "shell/navigation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>

namespace editortest {

using testcards::cardAt;
using testcards::rawCard;
using testcards::textCard;

inline QWidget* control(QWidget* window, const QString& name) {
    return window->findChild<QWidget*>(name);
}

inline QString textOf(QWidget* window, const QString& name) {
    QWidget* w = control(window, name);
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        return memo->toPlainText();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    return QStringLiteral("<no control %1>").arg(name);
}

inline QString position(QWidget* window) {
    return textOf(window, QStringLiteral("lblPosizione"));
}

inline void click(QWidget* window, const char* name) {
    QWidget* w = control(window, QLatin1String(name));
    if (!w)
        QFAIL(qPrintable(QStringLiteral("no control %1").arg(QLatin1String(name))));
    QTest::mouseClick(w, Qt::LeftButton);
}

// Clicks `command` of `window` and works in the dialog of type D it opens, while that runs modally; a
// dialog `act` leaves open is closed as "Annulla" closes it. False when no such dialog came over the
// window.
template <typename D> bool inDialog(QWidget* window, const char* command, const std::function<void(D*)>& act) {
    bool came = false;
    QTimer::singleShot(0, window, [&] {
        QPointer<D> w = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!w)
            return;
        came = w->parentWidget() == window && w->isModal();
        act(w);
        if (w && w->isVisible())
            w->reject();
    });
    click(window, command);
    return came;
}

// Types as the user does: ASCII by key clicks, "\n" as Enter, any other character (accented letters,
// characters beyond the BMP) as one key event carrying its text.
inline void type(QWidget* box, const QString& text) {
    box->setFocus(Qt::MouseFocusReason);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n')) {
            QTest::keyClick(box, Qt::Key_Return);
        } else if (c.unicode() >= 32 && c.unicode() < 127) {
            QTest::keyClick(box, char(c.unicode()));
        } else {
            QString one(c);
            if (c.isHighSurrogate() && i + 1 < text.size())
                one.append(text[++i]);
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, one, Qt::NoModifier);
        }
    }
}

inline void typeInto(QWidget* window, const QString& name, const QString& text) {
    QWidget* box = control(window, name);
    if (!box)
        QFAIL(qPrintable(QStringLiteral("no control %1").arg(name)));
    type(box, text);
}

// Shows an editor as the main menu does and waits until it has the keyboard.
inline bool enter(QWidget* editor) {
    handOver(longLived().avvio, editor);
    return QTest::qWaitForWindowActive(editor);
}

// Opens the articles editor on a year through the year selector.
inline bool enterYear(const QString& year) {
    QWidget* selector = longLived().menuServizi;
    handOver(longLived().avvio, selector);
    if (!QTest::qWaitForWindowActive(selector))
        return false;
    auto* box = selector->findChild<QLineEdit*>(QStringLiteral("txtAnnoPreventivi"));
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, year);
    QTest::mouseClick(control(selector, QStringLiteral("btnApriPreventivi")), Qt::LeftButton);
    return QTest::qWaitForWindowActive(longLived().bibliografie);
}

// The three editors, as the tests that run over every archive name them.
enum class Editor { Autori, Testate, Bibliografie };

struct EditorUnderTest {
    RecordEditor* window;
    const CardLayout* layout;
    QString file; // in the program folder
    QString first;
    QString warning;
};

// Opens the editor as the user reaches it; the articles editor on the year 2023.
inline EditorUnderTest open(Editor which) {
    LongLivedWindows& w = longLived();
    switch (which) {
    case Editor::Autori:
        enter(w.autori);
        return {static_cast<RecordEditor*>(w.autori), &kAutore, QStringLiteral("Autori.pro"),
                QStringLiteral("txtAutore"),
                QStringLiteral("Attenzione: per salvare la scheda è necessario indicare il nome dell'autore.")};
    case Editor::Testate:
        enter(w.testate);
        return {static_cast<RecordEditor*>(w.testate), &kTestata, QStringLiteral("Testate.pro"),
                QStringLiteral("txtTestata"),
                QStringLiteral("Attenzione: per salvare la scheda è necessario indicare il nome della testata.")};
    case Editor::Bibliografie:
        enterYear(QStringLiteral("2023"));
        return {static_cast<RecordEditor*>(w.bibliografie), &kArticolo, QStringLiteral("2023.art"),
                QStringLiteral("txtTitolo"),
                QStringLiteral("Attenzione: per salvare la scheda è necessario indicare il titolo dell'articolo.")};
    }
    return {};
}

} // namespace editortest

Q_DECLARE_METATYPE(editortest::Editor)
