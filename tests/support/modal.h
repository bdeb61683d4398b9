#pragma once
// Modal windows in tests: the command that opens one waits in the window's own event loop, so the test
// hands the window to a function as soon as it shows, and closes it afterwards if the function did not.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class NextModal {
public:
    explicit NextModal(std::function<void(QWidget*)> inspect = {}) : m_inspect(std::move(inspect)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    // Whether a modal window was shown (and handed over).
    bool seen() const { return m_seen; }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            if (++m_polls > 400) { // two seconds: nothing modal is coming
                m_timer.stop();
                // A dialog shown without modality would keep its caller waiting: close it, so the test
                // goes on and reports that nothing modal was seen.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
                        dialog->reject();
            }
            return;
        }
        m_timer.stop();
        m_seen = true;
        QPointer<QWidget> guard(modal);
        if (m_inspect)
            m_inspect(modal);
        if (guard && guard->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
                dialog->reject();
            else
                guard->close();
        }
    }

    std::function<void(QWidget*)> m_inspect;
    QTimer m_timer;
    bool m_seen = false;
    int m_polls = 0;
};
