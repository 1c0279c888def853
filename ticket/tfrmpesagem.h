#pragma once
// TfrmPesagem, the weighing-ticket window "Ticket de Pesagem": the ticket record of the first tab with its
// command bar, modes, keys and navigation over the ticket view of the last 30 days; the queue, query,
// orders and terminal tabs. Every rule comes from workflow/janelapesagem*; this class reads and writes its
// widgets. Plate entry and the queue/save add their glue in tfrmpesagem_placa.cpp and
// tfrmpesagem_gravacao.cpp (their blocks below).
//
// Widgets of the first tab (tsPesagem):
//   edtEdBPeso live weight, lblStatusBalanca, cbbComboBPesagem "Forma de Pesagem:", lblCargaEstimada;
//   edtNumeroTicket "Nº do Ticket:", edtData "Data:", edtHora "Hora:", cboStatusPesagem "Status da Pesagem:",
//   cbbComboBTPCarga "Tipo de Pesagem:";
//   edtPlaca "Placa:" (completer over the plates of VEICULO), edtUfPlaca its state;
//   edtPlaca2/cbbUfPlaca2 "Acoplado 01:", edtPlaca3/cbbUfPlaca3 "Acoplado 02:"; edtMotorista "Motorista:";
//   edtCliente/edtNomeCliente "Cliente/Destino:", edtFornecedor/edtNomeFornecedor "Fornecedor/Origem:",
//   edtTransportadora/edtNomeTransportadora/edtPesoMaximo "Transportadora:", edtProduto/edtDescricaoProduto;
//   cbbComboBEspecie "Espécie:", edtQuantidade "Quantidade:", lblSilo/edtSilo/edtDescricaoSilo
//   "Informe o Silo (F8):";
//   EvNumEdTara "Tara:", chkBitCheckBTaraFixa "Fixa", EvNumEdPBruto "Peso Bruto:", EvNumEdPLiq "Peso
//   Líquido:"; grpReceber "Receber:" with edtTipoDocumento, edtVencimento, edtValorUnitario, chkPrecoFixo
//   "Preço Fixo", edtValorTitulo "Valor do Título:"; edtObs "Observação:", chkHabilitaPesquisa "Habilita
//   pesquisa"; the bar: btnIncluir, btnGravar, btnAlterar, BtnCancelar, BtnExcluir, btnPrimeiro, btnAnterior,
//   btnProximo, btnUltimo, btnVisualizar, btnCheckList, btnImprimir, btnGeraNota, btnEnvioEmail, btnFechar.
// Other tabs: tsFila "Fila de Pesagem (F2)", tsConsulta "Consulta (F3)", tsPedidos "Pedidos (F4)",
// tsConsultaPesoAtual "Terminal Consulta (F9)" (lstFila, edtPesoAtual, EdtTara, edtPesoBruto, ...).

#include <QDialog>
#include <QLocale>
#include <QPointer>
#include <functional>
#include <memory>

#include "data/seams/operatordialogs.h"
#include "workflow/balancapesagem.h"
#include "workflow/entradaplaca.h"
#include "workflow/gravacao.h"
#include "workflow/janelapesagem.h"
#include "workflow/painelpesagem.h"
#include "workflow/pedidos.h"

namespace Ui {
class TfrmPesagem;
}

class QLineEdit;
class QWidget;

class AcoesJanela;

namespace qx {
namespace rel {
class SaidaRelatorio;
}
class AcoesPesagem;
class DispositivosBalanca;
class TDM;
class VistaPesagem;
class NomesPesagemDm;
}  // namespace qx

// What the main window hands the ticket window besides the services.
struct OpcoesPesagem {
    qx::FonteFila* fila = nullptr;   // rows of the terminal tab; none: the queue table
    bool checkListPermitido = true;  // the main window's checklist command is enabled for the user
    QString chaveLayout;             // the main window's ticket layout key (Impressao.Gerador)
    // Where the window's reports go; none: the preview window and the printer system.
    std::function<std::unique_ptr<qx::rel::SaidaRelatorio>()> saida;
    qx::LancaErp erp;  // the main window's ERP launcher ("Gerar Nota"); none: the command does nothing
};

class TfrmPesagem : public QDialog,
                    public qx::VisaoIdentificacao,
                    public qx::VisaoPesos,
                    public qx::VisaoTerminal {
    Q_OBJECT
public:
    TfrmPesagem(qx::TDM& dm, qx::DispositivosBalanca& dispositivos, qx::OperatorDialogs& dialogs,
                QWidget* parent = nullptr, OpcoesPesagem opcoes = {});
    ~TfrmPesagem() override;

    qx::BalancaPesagem& balanca() { return *m_balanca; }
    Ui::TfrmPesagem& ui() { return *m_ui; }

    // ---- Window state --------------------------------------------------------------------------------
    QString NumeroTicket;
    QString ImpressaoPendente = QStringLiteral("N");
    bool EmEdicao = false;
    QString CodigoFilaAtual;
    bool VindoDaFila = false;
    bool FilaRecusada = false;
    QString LoteAtual;
    bool TaraFixaPermitida = false;
    qx::ModoPesagem modo() const { return m_modo; }
    // The ticket layout key the main window held when the window opened.
    const QString& chaveLayout() const { return m_chaveLayout; }

    // ---- Operations the other pieces of the window call ---------------------------------------------------
    void LimpaCampos();
    void HabilitaIdentificacao(bool on);
    void HabilitaEdicao(bool on);
    void ConfiguraBotoes(int estado);
    void HabilitaAbas(bool on);
    void MostraPesagem();
    // Allocates the next number into NumeroTicket and "Nº do Ticket:"; false after a message.
    bool ProximoTicket();
    void EnabledReceber();
    void recalculaTitulo();
    // The form as values, and back.
    qx::FormularioPesagem formulario() const override;
    void aplicaFormulario(const qx::FormularioPesagem& f) override;
    qx::VistaPesagem& vista() { return *m_vista; }
    qx::TDM& dm() { return m_dm; }
    qx::OperatorDialogs& dialogs() { return m_dialogs; }
    // Moves the ticket view after a save or delete (state 2 or 5) and shows the row.
    void posicionaAposGravar();

    // ---- Commands
    // ---------------------------------------------------------------------------------------------
    void btnIncluirClick();
    void btnGravarClick();
    void btnAlterarClick();
    void BtnCancelarClick();
    void BtnExcluirClick();
    void btnPrimeiroClick();
    void btnAnteriorClick();
    void btnProximoClick();
    void btnUltimoClick();
    void btnCheckListClick();

    // The weights box and the terminal tab.
    qx::CaixaPesos caixaPesos() const override;
    void aplicaPesos(const qx::MudancaPesos& m) override;
    void repintaPeso() override;
    void statusConexao(bool conectado) override;
    qx::TelaTerminal telaTerminal() const override;
    void aplicaTerminal(const qx::MudancaTerminal& m) override;

    // Preview, print, invoice and e-mail of the ticket shown; a button whose action is not set stays
    // disabled.
    std::function<void()> visualiza, imprime, geraNota, enviaEmail;
    // The printing and e-mail the window was created with (acoesjanela.h).
    AcoesJanela& acoesJanela() { return *m_acoesJanela; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // tfrmpesagem.cpp
    void criaJanela(const OpcoesPesagem& opcoes);
    void conectaComandos();
    void configuraEntradas();
    void preencheListas();
    void abreVista();
    void verificaLote();
    bool trataTecla(QKeyEvent* e);
    void mostraAba(QWidget* aba);
    void aplicaBarra(const qx::BarraPesagem& b);
    qx::BarraPesagem barraAtual() const;
    QWidget* widgetDe(qx::Campo c) const;
    void aplicaAjustes(const qx::AjustesCampos& a);
    void recalculaLiquido();
    void atualizaVistaAposMover();
    bool podeFechar();
    void selecionaItem(class QComboBox* cbb, int valor);
    double numero(const QString& texto) const;
    QString texto(double v) const;
    void fecha();
    // The window's own uses of the weights box.
    void escrevePesoAtual(const QString& texto);
    void setValorTara(double v);
    void setValorBruto(double v);
    void setTaraEditavel(bool editavel);
    void setBrutoEditavel(bool editavel);
    bool gravarHabilitado() const;
    bool taraFixaMarcada() const;
    bool terminalAtivo() const;

    qx::TDM& m_dm;
    qx::OperatorDialogs& m_dialogs;
    std::unique_ptr<Ui::TfrmPesagem> m_ui;
    std::unique_ptr<qx::BalancaPesagem> m_balanca;
    std::unique_ptr<qx::VistaPesagem> m_vista;
    std::unique_ptr<qx::NomesPesagemDm> m_nomes;
    std::unique_ptr<qx::FonteFila> m_fila;
    QLocale m_locale{QLocale::Portuguese, QLocale::Brazil};
    qx::ModoPesagem m_modo = qx::ModoPesagem::Navegando;
    bool m_semLote = false;
    QString m_chaveLayout;
    bool m_fechada = false;
    bool m_fechandoPeloTerminal = false;

    // plate entry (tfrmpesagem_placa.cpp)
public:
    qx::EntradaPlaca& entradaPlaca() { return *m_entrada; }
    // The plate exit and the editors' exits and changes (also reached through focus and keys).
    void cbbPlacaVeicExit();
    void edtPlacaF8();
    void CadastraVeiculo();
    void cbbComboBTPCargaClick();
    void cbbComboBTPCargaExit();
    void chkBitCheckBTaraFixaClick();
    void edtSiloF8();

private:
    void iniciaPlaca();
    void aplicaAlteracoes(const qx::AlteracoesForm& f);
    void editaVeiculo(const QString& placa);
    bool saidaEditor(QWidget* editor);
    void mudancaEditor(QLineEdit* editor);
    void pesquisaEditor(QWidget* editor);
    // The picker of the client, supplier, carrier or product editor; a picked code fills the editor.
    void abrePesquisa(QLineEdit* editor);
    bool teclaEditor(QWidget* editor, int tecla);
    void recusaSaida(QLineEdit* editor, const QString& texto);
    void focaSemSaida(QWidget* editor);
    qx::TipoPesagem tipoAtual() const;
    std::unique_ptr<qx::EntradaPlaca> m_entrada;
    QList<QWidget*> m_editoresPlaca;
    bool m_aplicandoPlaca = false;

    // queue and save (tfrmpesagem_gravacao.cpp)
public:
    // The moments of printing, e-mail, invoice and loading order (do-nothing defaults until set).
    void setAcoesPesagem(qx::AcoesPesagem* acoes);
    // The queue tab (abafila.h), for tests.
    class AbaFila* abaFila() const;
    // PesquisaGridConsulta: takes the queue tab's current entry up for its second weighing.
    void PesquisaGridConsulta(bool porDuploClique);

private:
    void iniciaGravacao();
    void excluiTicket();  // "Excluir": ticket and receivable
    qx::FormularioGravacao formularioGravacao() const;
    void aplicaDesfecho(const qx::DesfechoGravacao& d);
    void focaCampo(qx::FocoPesagem foco);
    struct Gravacao;
    std::shared_ptr<Gravacao> m_gravacao;  // shared: complete only in tfrmpesagem_gravacao.cpp
    void iniciaAcoes(const OpcoesPesagem& opcoes);
    std::unique_ptr<AcoesJanela> m_acoesJanela;  // last: goes first, before what it reads

    // orders, invoice and query tabs (tfrmpesagem_pedidos.cpp)
public:
    void btnGeraNotaClick();
    // The save's invoice moment for a stored loading ticket.
    void geraNotaGravada(const QString& ticket);
    // Shows the ticket table's current row in the form, the scale disconnected.
    void ConsultaGridPesquisa();
    class AbaPedidos* abaPedidos() const;
    class AbaConsulta* abaConsulta() const;

private:
    void iniciaPedidos(const OpcoesPesagem& opcoes);
    bool enterNasAbas(QObject* obj);
    void tomaProdutoPedido(const qx::LinhaPedido& linha);
    struct Pedidos;
    std::shared_ptr<Pedidos> m_pedidos;
};
