#pragma once
// The message box of the whole system: an icon for its kind, the text and the buttons asked for, with the
// titles and captions of its two vocabularies (the standard box and MensagemDialogo).

#include <QDialog>
#include <QList>
#include <QString>

#include "data/seams/operatordialogs.h"

class QPushButton;

namespace Ui {
class MessageBoxForm;
}

namespace qx {

// Which vocabulary a box speaks: the standard box, or MensagemDialogo with its own titles and captions.
enum class MsgVocabulary { Standard, Dialogo };

QString messageTitle(MsgKind kind, MsgVocabulary vocabulary);
QString buttonCaption(MsgButton button, MsgVocabulary vocabulary);
// The buttons of a set, left to right; an empty set is OK alone.
QList<MsgButton> buttonsInOrder(MsgButtons buttons);
// Enter presses OK, else Yes, else Retry; Esc presses Cancel, else No, else OK.
MsgButton defaultButtonOf(MsgButtons buttons);
MsgButton escapeButtonOf(MsgButtons buttons);

class MessageBoxForm : public QDialog {
    Q_OBJECT

public:
    MessageBoxForm(const QString& text, MsgKind kind, MsgButtons buttons, MsgVocabulary vocabulary,
                   QWidget* parent = nullptr);
    ~MessageBoxForm() override;

    // The button pressed; BtnCancel when the box was closed without one.
    MsgButton answer() const { return m_answer; }
    QPushButton* button(MsgButton which) const;
    QList<QPushButton*> buttons() const { return m_buttons; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addButtons(MsgButtons buttons, MsgVocabulary vocabulary);
    void setKindIcon(MsgKind kind);

    Ui::MessageBoxForm* m_ui;
    QList<QPushButton*> m_buttons;
    QPushButton* m_escapeButton = nullptr;
    MsgButton m_answer = BtnCancel;
};

}  // namespace qx
