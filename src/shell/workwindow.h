#pragma once
// A work window: opens maximised, with its content on a centred 995 x 692 panel. On a screen with less
// room the whole panel is shown smaller, keeping its proportions, down to three quarters of its size;
// below that it stays at three quarters and scrolls, so every control stays within reach.

#include <QWidget>

class ScreenScroller;

class WorkWindow : public QWidget {
    Q_OBJECT
public:
    explicit WorkWindow(const QString& caption, QWidget* parent = nullptr);
    // The 995 x 692 panel that holds the window's controls at their design positions.
    QWidget* panel() const { return m_panel; }
    // The surface around the panel, where the window's background shows.
    QWidget* surround() const;
    // The scale the panel is shown at: 1 at its design size.
    double panelScale() const { return m_scale; }

    static constexpr QSize kPanelSize{995, 692};

protected:
    // Called when the user closes the window (title bar or the window's own exit command).
    virtual void FormClose() {}
    // Called each time the window is shown.
    virtual void FormShow() {}
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void followScreen();
    void fitPanel();
    void scaleControls(QWidget* parent, double scale, QPoint designOrigin, QPoint origin);

    QWidget* m_panel;
    ScreenScroller* m_scroller;
    double m_scale = 1.0;
    QWindow* m_window = nullptr;
    QMetaObject::Connection m_screenChange;
};

// A control's place in its work window's panel in design units, whatever the scale the panel is shown
// at (its geometry when the panel has never been scaled).
QRect designGeometry(const QWidget* control);
