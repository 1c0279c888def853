#pragma once
// Keyboard navigation for every window: Enter moves to the next field, Up and Down move between fields,
// and the text field being typed in is painted cream. One instance filters the key presses of the whole
// application from its creation to its destruction; no window has to do anything.

#include <QColor>
#include <QObject>

class QApplication;
class QWidget;

class TMREnter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(bool AutoSkip READ autoSkip WRITE setAutoSkip)
    Q_PROPERTY(bool KeyBoardArrows READ keyBoardArrows WRITE setKeyBoardArrows)
    Q_PROPERTY(bool FocusEnabled READ focusEnabled WRITE setFocusEnabled)
    Q_PROPERTY(QColor FocusColor READ focusColor WRITE setFocusColor)

public:
    // Installs itself on the running application; the values are those the program uses.
    explicit TMREnter(QObject* parent = nullptr);
    ~TMREnter() override;

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    bool autoSkip() const { return m_autoSkip; }
    void setAutoSkip(bool on) { m_autoSkip = on; }
    bool keyBoardArrows() const { return m_keyBoardArrows; }
    void setKeyBoardArrows(bool on) { m_keyBoardArrows = on; }
    bool focusEnabled() const { return m_focusEnabled; }
    void setFocusEnabled(bool on) { m_focusEnabled = on; }
    QColor focusColor() const { return m_focusColor; }
    void setFocusColor(const QColor& color) { m_focusColor = color; }

    // The cream of the focused field (15531775 as a BGR number).
    static QColor defaultFocusColor() { return QColor(255, 254, 236); }
    // The field a widget belongs to: the spin box or combo box around an inner line edit, else itself.
    static QWidget* fieldOf(QWidget* widget);
    // Fields whose keys are translated: single-line text, masked, numeric, date and spin fields, combo
    // boxes, check boxes, radio buttons, tab bars and group boxes. Multi-line editors, grids and their
    // cell editors, push buttons, popups and windows marked "qxTeclasProprias" keep their own keys.
    static bool isListed(const QWidget* field);
    // Fields painted with the focus colour.
    static bool isTextField(const QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onFocusChanged(QWidget* old, QWidget* now);
    void paint(QWidget* field, const QColor& color);

    bool m_enabled = true;
    bool m_autoSkip = false;
    bool m_keyBoardArrows = true;
    bool m_focusEnabled = true;
    QColor m_focusColor = defaultFocusColor();
};

namespace qx {
// Creates the one navigation filter of the program, owned by the application.
TMREnter* installKeyboardNavigation(QApplication& app);
}  // namespace qx
