#pragma once
// The ticket window's side of the weight roads: what TfrmPesagem does with
// the scale at creation, activation, a new ticket and close, the selector
// "Forma de Pesagem:", the display step MostraPeso, the automatic gross copy,
// the library timer tmSaturno and the terminal tab. The window forwards its
// events here; everything it shows goes through its views of the weights box and the terminal tab.

#include <QLocale>
#include <QObject>
#include <QTimer>
#include <optional>

#include "data/seams/operatordialogs.h"
#include "scale/dispositivosbalanca.h"
#include "workflow/painelpesagem.h"
#include "workflow/terminalconsulta.h"

namespace qx {

inline const QString kMsgErroComunicacao =
    QStringLiteral("Nas Configurações está Pesagem automática, porém houve erro comunicação com a Balança.");
inline const QString kMsgPortaDesconectada =
    QStringLiteral("Porta Serial Desconectada. O Sistema entrará no modo de Pesagem Manual.");
inline const QString kMsgPesoNaoEstabilizou =
    QStringLiteral("O peso não estabilizou. Aguarde o veículo parar e tente novamente.");

class BalancaPesagem : public QObject, public DestinoPeso {
    Q_OBJECT
public:
    BalancaPesagem(DispositivosBalanca& dispositivos, VisaoPesos& pesos, VisaoTerminal& terminal,
                   OperatorDialogs& dialogs, QObject* parent = nullptr);
    ~BalancaPesagem() override;

    // State of the window.
    qx::FormaPesagem FormaPesagem = qx::FormaPesagem::Manual;  // Automatica, Manual or Socket
    int BalancaConectada = 0;                                  // -1 connected, 0 not

    // Window steps.
    void FormCreate();
    void FormActivate();
    void FormClose();
    void novoTicket();  // the scale part of btnIncluirClick

    void ConectaBalanca();
    void DesconectaBalanca();
    void GaranteConexaoBalanca();
    void configuraSocket();

    void cbbComboBPesagemClick();
    void cbbComboBPesagemExit();

    // Display step shared by the raw frames, the driver event and the socket.
    void MostraPeso(const QString& texto) override;
    // The indicator's word on the weight just shown; the label beside it follows.
    void estadoPeso(EstadoPeso estado) override;
    EstadoPeso estadoAtual() const { return m_estado; }

    // Before a save: with [Balanca] ExigirPesoEstavel on, a weight from the scale that the indicator
    // reports as moving is waited for, the window kept alive, up to the configured seconds (or
    // `limiteMs` when given). True when the save may go on: the setting is off, the weight is typed
    // by hand, the road does not know the state, or the weight settled in time.
    bool esperaPesoEstavel(std::optional<int> limiteMs = std::nullopt);
    // A wait is running (a second "Gravar" meanwhile is ignored).
    bool esperandoPesoEstavel() const { return m_esperando; }
    // Sets the live-weight text; a change runs edtEdBPesoChange.
    void definePesoAtual(const QString& texto);
    void edtEdBPesoChange();
    void tmSaturnoTimer();
    QTimer& tmSaturno() { return m_tmSaturno; }

    // The configured model's differences, and the form it asks for.
    PerfilModelo perfil() const;
    qx::FormaPesagem formaConfigurada() const;

    // The weight service asks these.
    bool seletorSocket() const override;

    TerminalConsulta& terminal() { return m_terminal; }
    void setFonteFila(FonteFila* fonte) { m_terminal.setFonte(fonte); }

    // Locale of the library weights (pt_BR in the program).
    void setLocale(const QLocale& l) { m_locale = l; }

private:
    void recalculaLiquido();
    void modoManualPorFalha();
    void editores(bool on) { m_painel.aplicaPesos(editoresPesos(on)); }
    bool iniciaSocket(bool relatar);
    // The road of the configured model (PerfilModelo decides per model).
    EstradaPeso estrada() const;
    bool reconecta() const;

    DispositivosBalanca& m_disp;
    VisaoPesos& m_painel;
    OperatorDialogs& m_dialogs;
    TerminalConsulta m_terminal;
    QTimer m_tmSaturno;
    QLocale m_locale;
    bool m_falhaSocketRelatada = false;
    EstadoPeso m_estado = EstadoPeso::Desconhecido;
    bool m_esperando = false;

signals:
    void estadoPesoMudou(qx::EstadoPeso estado);
};

}  // namespace qx
