#pragma once
// A work window: opens maximised, with its content on a centred 995 x 692 panel.

#include <QWidget>

class WorkWindow : public QWidget {
    Q_OBJECT
public:
    explicit WorkWindow(const QString& caption, QWidget* parent = nullptr);
    // The 995 x 692 panel that holds the window's controls at their design positions.
    QWidget* panel() const { return m_panel; }

protected:
    // Called when the user closes the window (title bar or the window's own exit command).
    virtual void FormClose() {}
    // Called each time the window is shown.
    virtual void FormShow() {}
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_panel;
};
