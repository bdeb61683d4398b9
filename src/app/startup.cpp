/*
 * Runs the program from start to end. It checks for a display, builds the QApplication and
 * installs font substitutes and the Italian Qt translations. It then calls
 * attachments::removeAbandonedWrites, creates the long-lived windows and shows the password window
 * before the event loop starts. Closing the last window does not quit, so the loop runs until
 * something calls exit. When exec returns, the windows are deleted, newest first, while the
 * application object still exists.
 */
#include "startup.h"

#include "archive/autori.h"
#include "archive/bibliografie.h"
#include "archive/menuservizi.h"
#include "archive/testate.h"
#include "core/attachments.h"
#include "documents/documents.h"
#include "search/searchwindows.h"
#include "shell/avvio.h"
#include "shell/cambiapassword.h"
#include "shell/navigation.h"
#include "shell/password.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

void installFontSubstitutes() {
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

void installItalianTranslations() {
    // The translator is parented to the application object, so it lives as long as the application
    // does. If loading fails it is deleted at once and no translator is installed.
    auto* qtItalian = new QTranslator(QCoreApplication::instance());
    // Looks in Qt's translations folder for the qtbase file of the it_IT locale, for example
    // qtbase_it.
    if (qtItalian->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtItalian);
    else
        delete qtItalian;
}

void createProgramWindows() {
    LongLivedWindows& w = longLived();
    w.password = new TfrmPassword;
    w.avvio = new TfrmAvvio;
    w.cambiaPassword = new TfrmCambiaPassword;
    w.autori = new TfrmAutori;
    w.menuServizi = new TfrmMenuServizi;
    w.bibliografie = new TfrmBibliografie;
    w.testate = new TfrmTestate;
    installSearchWindows();
    installDocumentWindows();
}

void showFirstWindow() {
    // The null check makes this do nothing if createProgramWindows has not run.
    if (QWidget* password = longLived().password)
        password->show();
}

void destroyProgramWindows() {
    LongLivedWindows& w = longLived();
    // Latest first, so the password window, the main window, goes last.
    for (QWidget* window : {w.testate, w.bibliografie, w.menuServizi, w.autori, w.cambiaPassword, w.avvio, w.password})
        delete window;
    // Resetting the record leaves no pointer to a deleted window in longLived().
    w = LongLivedWindows{};
}

namespace {
// Without a display Qt would abort with a message few users understand.
bool displayAvailable() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Any one non-empty variable counts as a display, so QT_QPA_PLATFORM=vnc or offscreen passes
    // even with no X or Wayland display.
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}
} // namespace

int runFoliarium(int argc, char** argv) {
    if (!displayAvailable()) {
        std::fputs("Foliarium: nessuno schermo disponibile: avviare il programma con xvfb-run "
                   "oppure con QT_QPA_PLATFORM=vnc.\n"
                   "Foliarium: no display: run it under xvfb-run or with QT_QPA_PLATFORM=vnc.\n",
                   stderr);
        // This returns before any Qt object exists, so Qt never gets the chance to abort.
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Foliarium"));
    // The password window hides when the main menu appears; only an explicit end stops the program.
    QApplication::setQuitOnLastWindowClosed(false);
    installFontSubstitutes();
    installItalianTranslations();
    // This runs before any window is created.
    attachments::removeAbandonedWrites();
    createProgramWindows();
    showFirstWindow();
    // Packaging checks start the installed program without anyone at the screen: with this variable
    // set it reports that the password window is up and ends at once.
    if (qEnvironmentVariableIsSet("FOLIARIUM_TEST_QUIT_WHEN_SHOWN"))
        QTimer::singleShot(0, [] {
            // A zero-delay timer fires only after exec has started the loop, so the show() above
            // has already taken effect when isVisible is read.
            QWidget* password = longLived().password;
            const bool shown = password && password->isVisible();
            std::fprintf(stdout, shown ? "Foliarium: TfrmPassword shown\n" : "Foliarium: TfrmPassword not shown\n");
            std::fflush(stdout);
            QApplication::exit(shown ? 0 : 1);
        });
    const int result = QApplication::exec();
    // The windows go here, before app leaves scope at the end of the function.
    destroyProgramWindows();
    return result;
}
