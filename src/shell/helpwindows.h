#pragma once
// The help, information and credits windows: a picture, a text, a link with its icon, and "Chiudi".
// The link is dark blue, orange while the mouse button is held on it or on its icon; a click on either
// opens the link's target through the desktop.

#include "help.h"

#include <QColor>
#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class LinkWindow : public QDialog {
    Q_OBJECT
public:
    static const QColor kLinkColour;    // dark blue
    static const QColor kPressedColour; // orange
    QColor linkColour() const;

public slots:
    void btnChiudiClick();

protected:
    LinkWindow(QWidget* owner, const char* objectName, const QString& caption, const QSize& clientSize,
               const QColor& top, const QColor& bottom);
    // The link text `lnkWeb` and its clickable icon.
    void addLink(const char* iconName, const QString& picture, const QString& iconHint, const QRect& iconGeometry,
                 const QString& text, const QRect& linkGeometry);
    // A white band across the top, behind the banner.
    void setWhiteBand(int height) { m_whiteBand = height; }

    // Sets the link dark blue, then opens its target.
    virtual void lnkWebClick() = 0;
    void lnkWebMouseDown();
    void lnkWebMouseUp();
    void setLinkColour(const QColor& colour);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Where the window shows itself: centred on the screen, unless a window says otherwise.
    virtual void placeWindow();

    QLabel* m_lnkWeb = nullptr;
    QWidget* m_icon = nullptr;
    QPushButton* m_btnChiudi = nullptr;

private:
    QColor m_top;
    QColor m_bottom;
    int m_whiteBand = 0;
    // The press in progress is the second of a double click: its release opens nothing again.
    bool m_doublePress = false;
};

class TfrmGuida : public LinkWindow {
    Q_OBJECT
public:
    explicit TfrmGuida(QWidget* owner);
    static const QString kNoTopic;
    static const QString kGuideFile;

    void setTopic(HelpTopic topic);
    // The body as it was set, with its CR LF pairs.
    const QString& body() const { return m_body; }

protected:
    void lnkWebClick() override;

private:
    QLabel* m_lblTitolo;
    QPlainTextEdit* m_txtGuida;
    QString m_body;
};

class TfrmInfo : public LinkWindow {
    Q_OBJECT
public:
    explicit TfrmInfo(QWidget* owner);
    // The quoted mail link: address, subject and body, not percent-encoded.
    static QString mailLink();

protected:
    void lnkWebClick() override;
};

class TfrmSplash : public LinkWindow {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* owner);
    static const QString kCaption;

protected:
    void lnkWebClick() override;
    // Centred on the window that opened it.
    void placeWindow() override;
};
