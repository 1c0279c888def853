#pragma once
// TfrmPesagem, the weighing-ticket window. This first piece holds what the
// weight roads act on: the live weight, tare/gross/net editors, "Fixa", the
// weighing-form selector, the "Terminal Consulta (F9)" tab, and the steps
// that start and stop the road (creation, activation, new ticket, close).
// The ticket workflow (plate, queue, commit, printing) is added beside it.

#include <QDialog>
#include <QLocale>
#include <memory>

#include "data/seams/operatordialogs.h"
#include "scale/balancapesagem.h"
#include "scale/painelpesagem.h"

namespace Ui {
class TfrmPesagem;
}

namespace qx {
class DispositivosBalanca;
}

class TfrmPesagem : public QDialog, public qx::PainelPesagem {
    Q_OBJECT
public:
    TfrmPesagem(qx::DispositivosBalanca& dispositivos, qx::OperatorDialogs& dialogs,
                QWidget* parent = nullptr, qx::FonteFila* fila = nullptr);
    ~TfrmPesagem() override;

    qx::BalancaPesagem& balanca() { return *m_balanca; }
    Ui::TfrmPesagem& ui() { return *m_ui; }

    // Steps of the ticket workflow that touch the scale.
    void btnIncluirClick();

    // PainelPesagem
    QString pesoAtual() const override;
    void escrevePesoAtual(const QString& texto) override;
    void repintaPeso() override;
    double valorTara() const override;
    void setValorTara(double v) override;
    double valorBruto() const override;
    void setValorBruto(double v) override;
    void setTextoBruto(const QString& texto) override;
    void setValorLiquido(double v) override;
    bool brutoTemFoco() const override;
    void setTaraEditavel(bool editavel) override;
    void setTaraHabilitada(bool habilitada) override;
    void setBrutoEditavel(bool editavel) override;
    void setBrutoHabilitado(bool habilitado) override;
    bool gravarHabilitado() const override;
    bool taraFixaMarcada() const override;
    int seletor() const override;
    void setSeletor(int item) override;
    void statusConexao(bool conectado) override;
    bool terminalAtivo() const override;
    QStringList linhasFila() const override;
    void setLinhasFila(const QStringList& linhas) override;
    void selecionaLinhaFila(int linha) override;
    QString linhaFilaSelecionada() const override;
    void setTerminalPesoAtual(const QString& texto) override;
    void setTipoCarga(const QString& texto) override;
    double terminalTara() const override;
    void setTerminalTara(double v) override;
    double terminalBruto() const override;
    void setTerminalBruto(double v) override;
    void setTerminalLiquido(double v) override;
    void setTerminalTaraHabilitada(bool on) override;
    void setTerminalBrutoHabilitado(bool on) override;
    void mostraExtenso(bool visivel, const QString& texto) override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    double numero(const QString& texto) const;
    QString texto(double v) const;
    void fecha();

    std::unique_ptr<Ui::TfrmPesagem> m_ui;
    std::unique_ptr<qx::BalancaPesagem> m_balanca;
    QLocale m_locale{QLocale::Portuguese, QLocale::Brazil};
    bool m_fechada = false;
};
