#pragma once
// Start-up: creates the seven long-lived windows in order and shows the password window.

// Creates TfrmPassword, TfrmAvvio, TfrmCambiaPassword, TfrmAutori, TfrmMenuServizi, TfrmBibliografie,
// TfrmTestate in this order and records them in longLived(). A QApplication must exist.
void createProgramWindows();
// Shows the password window; all others stay hidden.
void showFirstWindow();
// Destroys the windows created by createProgramWindows.
void destroyProgramWindows();
// Maps the Windows font names the windows use onto fonts Debian ships.
void installFontSubstitutes();
// Qt's own dialogs (print, file, progress) speak Italian like the rest of the program, where Qt's
// translations are installed. A QCoreApplication must exist.
void installItalianTranslations();

// The whole program: the application object, the windows, the event loop.
int runFoliarium(int argc, char** argv);
