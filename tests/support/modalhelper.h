#pragma once
// Answers the modal window that the code under test is about to show: the action runs as soon as the
// window is the active modal widget, from inside its event loop.

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>

// Returns a function that stops the watch: a test that expects no window calls it before it ends, so that
// the watch does not act on the next test's window. Only a modal window that matches counts (another one
// shown first, such as a progress box, is passed by).
inline std::function<void()> whenModalMatching(std::function<bool(QWidget*)> matches,
                                               std::function<void(QWidget*)> action, int timeoutMs = 5000) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto poll = std::make_shared<std::function<void()>>();
    auto stopped = std::make_shared<bool>(false);
    *poll = [matches, action, clock, poll, stopped, timeoutMs] {
        if (*stopped) {
            *poll = nullptr;
            return;
        }
        if (QWidget* modal = QApplication::activeModalWidget(); modal && matches(modal)) {
            action(modal);
            *poll = nullptr;  // breaks the cycle
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            *poll = nullptr;
            return;
        }
        QTimer::singleShot(5, *poll);
    };
    QTimer::singleShot(0, *poll);
    return [stopped] { *stopped = true; };
}

inline std::function<void()> whenModal(std::function<void(QWidget*)> action) {
    return whenModalMatching([](QWidget*) { return true; }, std::move(action));
}

// The first modal window of class T (a QObject with Q_OBJECT).
template <class T>
std::function<void()> whenModalOf(std::function<void(T*)> action, int timeoutMs = 5000) {
    return whenModalMatching([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
                             [action](QWidget* w) { action(qobject_cast<T*>(w)); }, timeoutMs);
}

// The visible push buttons of a window, left to right.
inline QList<QPushButton*> visibleButtons(QWidget* window) {
    QList<QPushButton*> out;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->isVisibleTo(window)) out << b;
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    return out;
}

inline QPushButton* buttonCaptioned(QWidget* window, const QString& caption) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}
