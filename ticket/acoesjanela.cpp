// AcoesJanela: the ticket window's report and e-mail commands and the save's printing moments.
#include "ticket/acoesjanela.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

#include "data/tdm.h"
#include "mail/emailticket.h"
#include "reports/ticket.h"
#include "reports/ui/saidajanelas.h"
#include "ticket/tfrmpesagem.h"
#include "ui_tfrmpesagem.h"

using namespace qx;

AcoesJanela::AcoesJanela(TfrmPesagem& janela, std::unique_ptr<rel::SaidaRelatorio> saida)
    : m_janela(janela), m_saida(std::move(saida)) {
    // The report layer is built in the body from *m_saida. Because m_saida is declared before
    // m_impressao, it is destroyed after it.
    m_impressao = std::make_unique<rel::ImpressaoTicket>(janela.dm(), *m_saida);
    connect(m_impressao.get(), &rel::ImpressaoTicket::impressaoConcluida, this,
            &AcoesJanela::impressaoConcluida);
    // When the report layer asks for a loading order, the coupled plates (second and third) are
    // cleared from the form.
    connect(m_impressao.get(), &rel::ImpressaoTicket::ordemPedida, this, [this] { limpaAcoplados(); });
}

AcoesJanela::~AcoesJanela() = default;

rel::ContextoTicket AcoesJanela::contexto(const QString& ticket) const {
    const FormularioPesagem f = m_janela.formulario();
    const Ui::TfrmPesagem& u = m_janela.ui();
    rel::ContextoTicket c;
    // An empty argument falls back to the form's number, trimmed. A given ticket is used exactly
    // as passed.
    c.numeroTicket = ticket.isEmpty() ? f.numeroTicket.trimmed() : ticket;
    c.placa = f.placa;
    c.acop1 = f.placa2;
    c.ufAcop1 = f.ufPlaca2;
    c.acop2 = f.placa3;
    c.ufAcop2 = f.ufPlaca3;
    c.tipo = TipoPesagem(f.tipo);
    c.legendaTipo = u.cbbComboBTPCarga->currentText();
    // The login and the name both take the logged-in user.
    c.loginUsuario = c.nomeUsuario = m_janela.dm().usuarioLogado();
    c.codigoFila = m_janela.CodigoFilaAtual;
    c.chaveLayout = m_janela.chaveLayout();
    return c;
}

void AcoesJanela::visualiza() { m_impressao->btnVisualizarClick(contexto()); }

void AcoesJanela::imprime() { m_impressao->btnImprimirClick(contexto()); }

void AcoesJanela::enviaEmail() {
    const FormularioPesagem f = m_janela.formulario();
    // The client code is trimmed before it reaches the e-mail layer; the ticket is the form's
    // number, also trimmed.
    email(f.numeroTicket.trimmed()).btnEnvioEmailClick(f.cliente.trimmed());
}

void AcoesJanela::imprimeTicket(const QString& ticket) {
    rel::ContextoTicket c = contexto(ticket);
    c.codigoFila.clear();  // the stored ticket, not the entry it came from
    m_impressao->criaRelFast(rel::ModoRel::Imprime, m_impressao->relatorioConfigurado(), c);
}

void AcoesJanela::enviaEmailFornecedor(const QString& ticket) {
    email(ticket).EnviaEmailFornecedor(m_janela.formulario().fornecedor.trimmed());
}

void AcoesJanela::geraNota(const QString& ticket) { m_janela.geraNotaGravada(ticket); }

void AcoesJanela::imprimeOrdemCarregamento(const QString& codigoFila) {
    rel::ContextoTicket c = contexto();
    c.codigoFila = codigoFila;
    // The coupled plates are cleared only when the loading order reports that it printed.
    if (m_impressao->ordem().imprime(c)) limpaAcoplados();
}

EmailTicket& AcoesJanela::email(const QString& ticket) {
    // EmailTicket is created once and reused. Its PDF callback reads m_ticketEmail when it runs,
    // so the PDF it exports is for the ticket of the latest email() call.
    if (!m_email)
        m_email =
            std::make_unique<EmailTicket>(m_janela.dm(), m_janela.dialogs(), [this](const QString& arquivo) {
                rel::ContextoTicket c = contexto(m_ticketEmail);
                c.codigoFila.clear();
                // Only the file name, without its directory, goes into the report context.
                c.arquivoPdf = QFileInfo(arquivo).fileName();
                m_impressao->exportaPdf(c);
            });
    m_ticketEmail = ticket;
    const FormularioPesagem f = m_janela.formulario();
    // The ticket data is set again on every call, so plate and driver are those the form shows at
    // that moment.
    m_email->setTicket({ticket, f.placa, f.motorista});
    return *m_email;
}

void AcoesJanela::impressaoConcluida(const QString& ticket, bool ok) {
    // A completion for a ticket other than the one on the form is ignored. Both sides are compared
    // trimmed.
    if (ticket.trimmed() != m_janela.formulario().numeroTicket.trimmed()) return;
    // "N" means nothing is left to print; "S" marks the print as still pending after a failure.
    m_janela.ImpressaoPendente = ok ? QStringLiteral("N") : QStringLiteral("S");
    // The form is reloaded only while browsing, so an edit in progress is not overwritten.
    if (m_janela.modo() == ModoPesagem::Navegando) m_janela.MostraPesagem();
}

void AcoesJanela::limpaAcoplados() {
    Ui::TfrmPesagem& u = m_janela.ui();
    u.edtPlaca2->clear();
    u.edtPlaca3->clear();
}

void TfrmPesagem::iniciaAcoes(const OpcoesPesagem& opcoes) {
    m_acoesJanela = std::make_unique<AcoesJanela>(
        *this, opcoes.saida ? opcoes.saida() : std::make_unique<rel::SaidaJanelas>(this));
    AcoesJanela* a = m_acoesJanela.get();
    // The same object also serves as the window's AcoesPesagem for the save's and the queue's
    // moments.
    setAcoesPesagem(a);
    // The hooks capture the raw pointer; m_acoesJanela keeps the object alive as long as the
    // window exists.
    visualiza = [a] { a->visualiza(); };
    imprime = [a] { a->imprime(); };
    enviaEmail = [a] { a->enviaEmail(); };
}
