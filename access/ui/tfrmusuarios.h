#pragma once
// "Configurar Usuários": users and profiles (create, edit, deactivate, reset a
// password), the commands each may use, the signed-in list and the access log.

#include <QDialog>
#include <QList>
#include <memory>

#include "access/comandosprincipal.h"

namespace Ui {
class TfrmUsuarios;
}

namespace qx {

class OperatorDialogs;
class UserControl;

class TfrmUsuarios : public QDialog {
    Q_OBJECT
public:
    TfrmUsuarios(UserControl& uc, OperatorDialogs& dialogs, QList<ComandoPrincipal> comandos,
                 QWidget* parent = nullptr);
    ~TfrmUsuarios() override;

    void carrega();
    // Selects the row of a user or profile; false when there is none.
    bool seleciona(int idUsuario);
    int selecionado() const { return m_id; }

    // Slots of the buttons, public for tests.
    void btnNovoClick();
    void btnGravarClick();
    void btnAtivarClick();
    void btnRedefinirSenhaClick();

private:
    void mostraSelecionado();
    void carregaConectados();
    void carregaLog();

    std::unique_ptr<Ui::TfrmUsuarios> m_ui;
    UserControl& m_uc;
    OperatorDialogs& m_dialogs;
    QList<ComandoPrincipal> m_comandos;
    int m_id = 0;  // 0: a new record
};

}  // namespace qx
