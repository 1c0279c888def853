#pragma once
// The input box: a prompt, one text field, "OK" and "Cancelar".

#include <QDialog>

namespace Ui {
class InputBoxForm;
}

class QLineEdit;

namespace qx {

class InputBoxForm : public QDialog {
    Q_OBJECT

public:
    InputBoxForm(const QString& title, const QString& prompt, const QString& initial,
                 QWidget* parent = nullptr);
    ~InputBoxForm() override;

    QString text() const;
    QLineEdit* editor() const;

private:
    Ui::InputBoxForm* m_ui;
};

}  // namespace qx
