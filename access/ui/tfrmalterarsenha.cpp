/*
 * Password-change dialog: Confirma passes the three typed texts to the confirmar callback and then
 * empties all fields. The dialog is accepted only when the callback returns true, and an unset
 * callback counts as a refusal.
 */
#include "access/ui/tfrmalterarsenha.h"

#include "ui_tfrmalterarsenha.h"

namespace qx {

TfrmAlterarSenha::TfrmAlterarSenha(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TfrmAlterarSenha>()) {
    m_ui->setupUi(this);
    connect(m_ui->btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->btnConfirma, &QPushButton::clicked, this, [this] {
        const bool ok =
            confirmar && confirmar(m_ui->edtAtual->text(), m_ui->edtNova->text(), m_ui->edtConfirma->text());
        m_ui->edtAtual->clear();
        m_ui->edtNova->clear();
        m_ui->edtConfirma->clear();
        if (ok)
            accept();
        else
            (m_ui->edtAtual->isHidden() ? m_ui->edtNova : m_ui->edtAtual)->setFocus();
    });
}

TfrmAlterarSenha::~TfrmAlterarSenha() = default;

void TfrmAlterarSenha::pedeSoNovaSenha() {
    setWindowTitle(QStringLiteral("Nova Senha"));
    m_ui->lblAtual->hide();
    m_ui->edtAtual->hide();
    m_ui->edtNova->setFocus();
}

}  // namespace qx
