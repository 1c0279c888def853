#pragma once
// "Alterar Senha": the current password and the new one twice.

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TfrmAlterarSenha;
}

namespace qx {

class TfrmAlterarSenha : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAlterarSenha(QWidget* parent = nullptr);
    ~TfrmAlterarSenha() override;

    // Only the new password twice (the login has just proved who it is): the current one is hidden.
    void pedeSoNovaSenha();

    // True closes the window; false keeps it open with the fields emptied.
    std::function<bool(const QString& atual, const QString& nova, const QString& confirma)> confirmar;

private:
    std::unique_ptr<Ui::TfrmAlterarSenha> m_ui;
};

}  // namespace qx
