/*
 * Shows a modal prompt built from its Designer form. The constructor fills in the title, prompt
 * and initial text, and OK and Cancelar map to accept and reject; text() then reads the entered
 * value.
 */
#include "ui/inputboxform.h"

#include "ui_inputboxform.h"

namespace qx {

InputBoxForm::InputBoxForm(const QString& title, const QString& prompt, const QString& initial,
                           QWidget* parent)
    : QDialog(parent), m_ui(new Ui::InputBoxForm) {
    m_ui->setupUi(this);
    setWindowTitle(title);
    m_ui->lblPrompt->setText(prompt);
    m_ui->edtValor->setText(initial);
    // Selecting the initial text lets typing replace it.
    m_ui->edtValor->selectAll();
    m_ui->edtValor->setFocus();
    connect(m_ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

InputBoxForm::~InputBoxForm() { delete m_ui; }

QString InputBoxForm::text() const { return m_ui->edtValor->text(); }
QLineEdit* InputBoxForm::editor() const { return m_ui->edtValor; }

}  // namespace qx
