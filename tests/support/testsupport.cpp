/*
 * The message and shell-open seams here install themselves on construction and uninstall on
 * destruction, so a test holding one as a member catches every call for its lifetime. The fixture
 * points the program folder at a fresh temporary folder, optionally copies the installed password
 * store into it, then creates the windows; its destructor undoes this in reverse. The input
 * helpers deliver key and mouse events straight to the widget given.
 */
#include "testsupport.h"
#include "testfiles.h"

#include "app/startup.h"
#include "core/programfolder.h"
#include "shell/shellopen.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

ScriptedMessages::ScriptedMessages() {
    setMessageSeam(this);
}

ScriptedMessages::~ScriptedMessages() {
    setMessageSeam(nullptr);
}

// Each message is recorded before it is answered, scripted or not.
Answer ScriptedMessages::show(QWidget*, MessageKind kind, const QString& text) {
    m_shown.append({kind, text});
    if (!m_script.isEmpty())
        return m_script.takeFirst();
    return kind == MessageKind::Confirmation ? Answer::Yes : Answer::Ok;
}

OpenRecorder::OpenRecorder() {
    shellopen::setBackend([this](const QString& command, const QUrl& target) {
        commands.append(command);
        targets.append(target);
    });
}

OpenRecorder::~OpenRecorder() {
    shellopen::setBackend(nullptr);
}

// The folder is set and the store written before any window is created.
ProgramFixture::ProgramFixture(bool withPasswordStore) {
    if (!m_dir.isValid())
        qFatal("ProgramFixture: no temporary folder");
    setProgramFolder(m_dir.path());
    if (withPasswordStore) {
        if (!writeFile(file(QStringLiteral("unins000.dll")), installedPasswordStore()))
            qFatal("ProgramFixture: cannot write the password store");
    }
    createProgramWindows();
}

// Windows go first, while the program folder still points at the temporary one.
ProgramFixture::~ProgramFixture() {
    destroyProgramWindows();
    setProgramFolder(QString());
}

QString ProgramFixture::folder() const {
    return m_dir.path() + QLatin1Char('/');
}

QString ProgramFixture::file(const QString& name) const {
    return folder() + name;
}

LongLivedWindows& ProgramFixture::windows() {
    return longLived();
}

// The wait's result is ignored, so a password window that never becomes active does not fail here.
void ProgramFixture::start() {
    showFirstWindow();
    if (QWidget* password = longLived().password)
        (void)QTest::qWaitForWindowActive(password);
}

namespace {
QList<QWidget*> allWindows() {
    const LongLivedWindows& w = longLived();
    // Entries for windows not created are null; callers skip them.
    return {w.password, w.avvio, w.cambiaPassword, w.autori, w.menuServizi, w.bibliografie, w.testate};
}
} // namespace

QWidget* ProgramFixture::visibleWindow() const {
    QWidget* found = nullptr;
    for (QWidget* window : allWindows()) {
        if (window && window->isVisible()) {
            // A second visible window makes the answer ambiguous.
            if (found)
                return nullptr;
            found = window;
        }
    }
    return found;
}

int ProgramFixture::visibleCount() const {
    int count = 0;
    for (QWidget* window : allWindows())
        if (window && window->isVisible())
            ++count;
    return count;
}

QByteArray installedPasswordStore() {
    // The path is fixed at build time to the source tree; an empty file counts as missing too.
    const QString path = QStringLiteral(FOLIARIUM_SOURCE_DIR "/data/unins000.dll");
    const QByteArray store = readFile(path);
    if (store.isEmpty())
        qFatal("installedPasswordStore: %s is missing", qPrintable(path));
    return store;
}

void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // ASCII goes through keyClick; anything else is a key event with Key_unknown that carries
        // the character as its text.
        if (c.unicode() < 128)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void mouseOver(QWidget* widget, QPoint at) {
    // Any negative x selects the centre, which the default (-1, -1) relies on.
    const QPointF local = at.x() < 0 ? QPointF(widget->rect().center()) : QPointF(at);
    QMouseEvent move(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void onNextModal(std::function<void(QWidget* modal)> act) {
    // The zero-delay timer fires once an event loop runs, which is the dialog's exec loop after
    // the opening click; if nothing modal is up then, act receives nullptr.
    QTimer::singleShot(0, [act = std::move(act)] { act(QApplication::activeModalWidget()); });
}
