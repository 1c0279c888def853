#pragma once
// The login window: user, password and company. "&Acessar" hands the three to
// the confirmation function; on a refusal the password is emptied and the focus
// returns to the user name. "&Fechar" rejects the window (the program ends).

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

namespace Ui {
class TfrmLogin;
}

namespace qx {

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);
    ~TfrmLogin() override;

    // True accepts the window; false leaves it open for another try.
    std::function<bool(const QString& login, const QString& senha, const QString& empresa)> confirmar;
    std::function<void(const QString& login)> esqueciSenha;

    // The company list; the current company is selected (and offered alone
    // when the list is empty).
    void setEmpresas(const QStringList& empresas, const QString& atual);
    QString empresa() const;
    QString usuario() const;
    void setUsuario(const QString& login);

    // The companies the list shows now (after the typed filter).
    QStringList empresasVisiveis() const;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void btnAcessarClick();
    void cbbEmpresaTextEdited(const QString& texto);

    std::unique_ptr<Ui::TfrmLogin> m_ui;
    QStringList m_empresas;
    bool m_filtrando = false;
};

}  // namespace qx
