#include "ui/tmrenter.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

namespace {

// A widget or one of its windows may keep its own keys by carrying this property set to true.
constexpr const char* kKeepKeys = "qxTeclasProprias";

bool keepsOwnKeys(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        if (w->property(kKeepKeys).toBool()) return true;
        // Cell editors of a grid belong to the grid; the file dialog's name field accepts with Enter.
        if (qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QFileDialog*>(w)) return true;
    }
    return false;
}

void moveFocus(QWidget* from, bool forward) {
    // A Tab key sent to the field: QWidget's own handling moves along the window's tab order.
    QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                  forward ? Qt::NoModifier : Qt::ShiftModifier);
    QCoreApplication::sendEvent(from, &tab);
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

TMREnter::TMREnter(QObject* parent) : QObject(parent) {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        app->installEventFilter(this);
        connect(app, &QApplication::focusChanged, this, &TMREnter::onFocusChanged);
    }
}

TMREnter::~TMREnter() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

QWidget* TMREnter::fieldOf(QWidget* widget) {
    if (!widget) return nullptr;
    if (qobject_cast<QLineEdit*>(widget)) {
        QWidget* parent = widget->parentWidget();
        if (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent)) return parent;
    }
    return widget;
}

bool TMREnter::isTextField(const QWidget* field) {
    return qobject_cast<const QLineEdit*>(field) || qobject_cast<const QAbstractSpinBox*>(field) ||
           qobject_cast<const QComboBox*>(field);
}

bool TMREnter::isListed(const QWidget* field) {
    if (!field || keepsOwnKeys(field)) return false;
    if (qobject_cast<const QTextEdit*>(field) || qobject_cast<const QPlainTextEdit*>(field)) return false;
    return isTextField(field) || qobject_cast<const QCheckBox*>(field) ||
           qobject_cast<const QRadioButton*>(field) || qobject_cast<const QTabBar*>(field) ||
           qobject_cast<const QTabWidget*>(field) || qobject_cast<const QGroupBox*>(field);
}

bool TMREnter::eventFilter(QObject* watched, QEvent* event) {
    if (!m_enabled || event->type() != QEvent::KeyPress) return false;
    // Only the press delivered to the focused widget, not its propagation to the parents.
    QWidget* focus = QApplication::focusWidget();
    if (watched != focus || QApplication::activePopupWidget()) return false;
    QWidget* field = fieldOf(focus);
    if (!isListed(field)) return false;

    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const int k = key->key();
    if (k == Qt::Key_Backspace) return false;
    if (isEnter(k)) {
        moveFocus(focus, true);
        return true;
    }
    if (m_keyBoardArrows && mods == Qt::NoModifier && (k == Qt::Key_Down || k == Qt::Key_Up)) {
        moveFocus(focus, k == Qt::Key_Down);
        return true;
    }
    if (m_autoSkip && !key->text().isEmpty() && key->text().at(0).isPrint()) {
        auto* edit = qobject_cast<QLineEdit*>(focus);
        // 32767 is QLineEdit's "no maximum".
        if (edit && edit->maxLength() < 32767 && !edit->hasSelectedText() &&
            edit->cursorPosition() == edit->maxLength() - 1) {
            // The character is typed first; then the field is full and the focus moves on.
            QMetaObject::invokeMethod(
                this,
                [guard = QPointer<QLineEdit>(edit)] {
                    if (guard) moveFocus(guard, true);
                },
                Qt::QueuedConnection);
        }
    }
    return false;
}

void TMREnter::onFocusChanged(QWidget* old, QWidget* now) {
    if (!m_focusEnabled) return;
    QWidget* left = fieldOf(old);
    QWidget* entered = fieldOf(now);
    if (left == entered) return;
    if (left && isTextField(left) && isListed(left)) paint(left, Qt::white);
    if (entered && isTextField(entered) && isListed(entered)) paint(entered, m_focusColor);
}

void TMREnter::paint(QWidget* field, const QColor& color) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, color);
    // A combo box without an editor is drawn as a button.
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && !combo->isEditable())
        palette.setColor(QPalette::Button, color);
    field->setPalette(palette);
}

namespace qx {
TMREnter* installKeyboardNavigation(QApplication& app) { return new TMREnter(&app); }
}  // namespace qx
