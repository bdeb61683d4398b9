#pragma once
// What the window tests share: a scripted message seam, a shell-open recorder and a fresh program
// folder with the program's seven windows.

#include "shell/messages.h"
#include "shell/navigation.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

struct ShownMessage {
    MessageKind kind;
    QString text;
};

// Records every message and answers from a script (Yes for questions, OK otherwise, when the script
// is empty). Installed for its lifetime.
class ScriptedMessages : public MessageSeam {
public:
    ScriptedMessages();
    ~ScriptedMessages() override;
    Answer show(QWidget* parent, MessageKind kind, const QString& text) override;
    void answerNext(Answer answer) { m_script.append(answer); }
    const QList<ShownMessage>& shown() const { return m_shown; }
    ShownMessage last() const {
        return m_shown.isEmpty() ? ShownMessage{MessageKind::Plain, QString()} : m_shown.last();
    }
    int count() const { return int(m_shown.size()); }
    void clear() { m_shown.clear(); }

private:
    QList<ShownMessage> m_shown;
    QList<Answer> m_script;
};

// Records what would have been handed to the desktop. Installed for its lifetime.
class OpenRecorder {
public:
    OpenRecorder();
    ~OpenRecorder();
    QStringList commands;
    QList<QUrl> targets;
};

// A temporary program folder (with the installed password store) and the program's windows,
// created as start-up creates them. Destroyed with the fixture.
class ProgramFixture {
public:
    explicit ProgramFixture(bool withPasswordStore = true);
    ~ProgramFixture();
    QString folder() const;                  // with trailing '/'
    QString file(const QString& name) const; // a path in the program folder
    LongLivedWindows& windows();
    // Runs start-up's "show the password window" step.
    void start();
    // The one long-lived window that is visible (nullptr if none or several).
    QWidget* visibleWindow() const;
    int visibleCount() const;

    ScriptedMessages messages;
    OpenRecorder opened;

private:
    QTemporaryDir m_dir;
};

// The encoded initial password, as the installation supplies it.
QByteArray installedPasswordStore();

// Types `text` into `widget` one key at a time, as the keyboard would; letters outside ASCII are sent
// as key events carrying the character (QTest::keyClicks takes ASCII only).
class QWidget;
void typeText(QWidget* widget, const QString& text);

// The mouse moving over a control, sent straight to it: the offscreen screen may be smaller than the
// window, so the toolkit's own hit-testing would miss controls near its edges. `at` in the control's
// coordinates; its centre when not given.
void mouseOver(QWidget* widget, QPoint at = QPoint(-1, -1));

// Runs `act` on the modal window that the next command opens (a dialog run with exec), as soon as it
// is up; `act` must close it. Call before the click that opens the window.
void onNextModal(std::function<void(QWidget* modal)> act);
