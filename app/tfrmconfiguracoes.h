#pragma once
// TfrmConfiguracoes, the settings window: the station settings of Balanca.ini, the ticket e-mail text of
// the company record and the rebuild of the ticket and vehicle indexes. Its save writes the file and
// brings the settings into effect in the running program at once.

#include <QDialog>
#include <QMap>
#include <functional>
#include <memory>

#include "app/configuracoesregras.h"

namespace Ui {
class TfrmConfiguracoes;
}

namespace qx {
class DispositivosBalanca;
class OperatorDialogs;
class TDM;

struct ServicosConfiguracoes {
    TDM& dm;
    OperatorDialogs& dialogs;
    DispositivosBalanca* balanca = nullptr;  // null: no device is reconfigured
    // The main window's ticket layout key.
    std::function<QString()> gerador;
    std::function<void(const QString&)> setGerador;
};
}  // namespace qx

class TfrmConfiguracoes : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfiguracoes(const qx::ServicosConfiguracoes& servicos, QWidget* parent = nullptr);
    ~TfrmConfiguracoes() override;

    Ui::TfrmConfiguracoes& ui() { return *m_ui; }
    // Milliseconds waited before each vehicle tag of the rebuild (tests set 0).
    int pausaVeiculo = 2000;
    // Each text and bar position the rebuild shows, as it shows it.
    std::function<void(const QString& texto, int valor, int maximo)> aoProgredir;
    // Runs when the window closes (the main window's status panel).
    std::function<void()> aoFechar;
    // The folder dialog of F8; returns the chosen folder or an empty text.
    std::function<QString(const QString& atual)> escolheDiretorio;

    void btnGravarClick();
    void btnReindexarClick();
    void btnConfiguracaoPadraoClick();
    // The values of the controls as a save stores them.
    qx::ValoresConfiguracao valores() const;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void preencheListas();
    void leArquivo();
    void preencheDoModulo();
    void conecta();
    void modeloEscolhido(int modelo);
    void filaEscolhida(int i);
    void tipoImpressoraEscolhido(int i);
    void geradorEscolhido(int i);
    void portaEscolhida(const QString& porta);
    void dispositivoEditado(const QString& caminho);
    bool verificaDiretorio();
    void aplicaGravacao(const qx::ValoresConfiguracao& v);
    void gravaTextoEmail();
    void mostraProgresso(const QString& texto, int valor, int maximo);

    std::unique_ptr<Ui::TfrmConfiguracoes> m_ui;
    qx::ServicosConfiguracoes m_s;
    QMap<QString, QString> m_caminhos;  // COMn -> device path shown and edited
    QString m_portaMostrada;
    bool m_primeiraAtivacao = true;
    bool m_verificandoDiretorio = false;
};
