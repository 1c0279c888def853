/*
 * Saves a weighing from the window's form. btnGravarClick reads the live weight and validates the
 * fields, then processaPesagem asks decidePesagem whether to refuse, go on, queue the first
 * weighing, or complete a ticket. After that the status is finalized. An altered ticket is
 * rewritten in place with audit and receivable update. A new ticket is included directly when the
 * queue is off, and BalancaNF adds the invoice and the print question. Every path returns its
 * outcome in a DesfechoGravacao carrying the edited form, focus, ticket and queue code. Ticket
 * deletion removes the receivable first and restores it if the ticket cannot go.
 */
#include "workflow/gravacao.h"

#include "data/seams/clock.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "workflow/acoespesagem.h"
#include "workflow/auditoria.h"
#include "workflow/fila.h"
#include "workflow/gravacaorecupera.h"
#include "workflow/janelapesagem.h"
#include "workflow/janelapesagemdados.h"
#include "workflow/receber.h"

namespace qx {

namespace {

// Socket counts as automatic wherever the live scale weight is used.
bool automatica(FormaPesagem f) { return f == FormaPesagem::Automatica || f == FormaPesagem::Socket; }

}  // namespace

GravacaoPesagem::GravacaoPesagem(TDM& dm, AcoesPesagem& acoes, DiarioGravacao* diario)
    : m_dm(dm), m_acoes(acoes), m_diario(diario) {
    // The settings are read once, at construction, with an empty lot.
    config = configDe(dm, {});
}

// Supplier e-mail is on only for "S", trimmed and in either case.
ConfigPesagem GravacaoPesagem::configDe(const TDM& dm, const QString& loteAtual, const QString& gerador) {
    ConfigPesagem c;
    c.filaPesagem = dm.FilaPesagem;
    c.controleSilo = dm.ControleSilo;
    c.balancaNF = dm.BalancaNF;
    c.ordemCarregamento = dm.OrdemCarregamento;
    c.enviaEmailFornecedor = dm.EnviarEmailTicketFornecedor.trimmed().toUpper() == QLatin1String("S");
    c.loteAtual = loteAtual;
    c.gerador = gerador;
    c.tamItem = dm.TamItem;
    return c;
}

// Asks only when gross and maximum are both non-zero and the maximum is below the gross: a maximum
// of 30000 with 32000 asks, and with 30000 it does not. Declining stops the completion.
bool GravacaoPesagem::confirmaPesoTransportador(const FormularioGravacao& f) {
    const double maximo = f.pesoMaxTransportador;
    if (f.bruto == 0 || maximo == 0 || !(maximo < f.bruto)) return true;
    return m_dm.dialogs().confirma(QStringLiteral("O Peso Bruto deve ter no máximo:") +
                                   QString::number(maximo, 'f', 0) +
                                   QStringLiteral(" (Peso bruto especificado no cadastro transportador)."));
}

void GravacaoPesagem::perguntaImpressao(const QString& ticket, const QString& pergunta) {
    if (m_dm.dialogs().confirma(pergunta)) m_acoes.imprimeTicket(ticket);
}

// Returns true whether or not the queue write succeeded, since enviaParaFila has already shown its
// error; codigoFila is set only on success.
bool GravacaoPesagem::enfileira(FormularioGravacao& f, DesfechoGravacao& d, const DecisaoPesagem& dec) {
    if (dec.avisoIncompleta) m_dm.dialogs().informacao(msg::incompleta);
    if (f.alterando) return true;  // an altered ticket is written by AlteraPesagem, never queued again
    auto codigo = FilaPesagem(m_dm).enviaParaFila(f, dec.pesoFila, config, m_acoes);
    if (codigo) {
        d.codigoFila = *codigo;
        if (dec.mostraEnviado) m_dm.dialogs().informacao(msg::enviadoFila);
    }
    return true;
}

// The net must be above 0, so a gross of 15000 with a tare of 15000 is refused. Returns true even
// when incluiPesagem fails. Printing is offered unless the status is "P" or BalancaNF is on.
bool GravacaoPesagem::completa(FormularioGravacao& f, DesfechoGravacao& d, bool q) {
    if (!(f.bruto - f.tara > 0)) {
        m_dm.dialogs().informacao(msg::pesoLiquido);
        return false;
    }
    if (!confirmaPesoTransportador(f)) return false;
    // An altered ticket keeps its row, its silo decrease and its receivable: AlteraPesagem writes it.
    if (f.alterando) return true;
    QString ticket;
    if (incluiPesagem(f, f.bruto, f.bruto - f.tara, f.tara, q, &ticket)) {
        d.ticket = ticket;
        if (f.status != QLatin1String("P") && !config.balancaNF)
            perguntaImpressao(ticket, msg::imprimeTicket);
        if (!f.fornecedor.trimmed().isEmpty() && config.enviaEmailFornecedor)
            m_acoes.enviaEmailFornecedor(ticket);
    }
    return true;
}

// The decided tare and gross are copied into the form before acting, so the later steps and the
// returned form see them. A refusal with no message only moves the focus.
bool GravacaoPesagem::processaPesagem(FormularioGravacao& f, DesfechoGravacao& d, qint64 s, bool q) {
    f.codigoFilaAtual.clear();
    const DecisaoPesagem dec = decidePesagem(f, config.filaPesagem, q, s);
    f.tara = dec.tara;
    f.bruto = dec.bruto;
    switch (dec.acao) {
        case AcaoPesagem::Recusa:
            if (!dec.recusa.mensagem.isEmpty()) m_dm.dialogs().informacao(dec.recusa.mensagem);
            d.foco = dec.recusa.foco;
            return false;
        case AcaoPesagem::Segue:
            return true;
        case AcaoPesagem::Enfileira:
            return enfileira(f, d, dec);
        case AcaoPesagem::Completa:
            return completa(f, d, q);
    }
    return false;
}

// The form is taken by value, and its edited copy returns in d.formulario on every path. An
// unreadable live weight blocks only the automatic forms; the manual form proceeds with 0.
DesfechoGravacao GravacaoPesagem::btnGravarClick(FormularioGravacao f) {
    DesfechoGravacao d;
    const auto lido = lePesoAoVivo(f.pesoAoVivo);
    if (!lido && automatica(f.forma)) {
        m_dm.dialogs().informacao(
            QStringLiteral("Peso da balança inválido: \"%1\" não é um número.").arg(f.pesoAoVivo));
        d.foco = FocoPesagem::FormaPesagem;
        d.formulario = f;
        return d;
    }
    const qint64 s = lido.value_or(0);
    // The provisional status must be set before validaCampos, which judges the form with it.
    f.status = statusProvisorio(f.tara, f.bruto);
    if (const auto recusa = validaCampos(f, config)) {
        m_dm.dialogs().informacao(recusa->mensagem);
        d.foco = recusa->foco;
        d.formulario = f;
        return d;
    }
    FilaPesagem fila(m_dm);
    auto naFila = fila.placaNaFila(f.placa);
    // A failed queue lookup counts as not queued.
    const bool q = naFila && *naFila;
    if (!processaPesagem(f, d, s, q)) {
        d.formulario = f;
        return d;
    }
    // The queue is read again because queueing or completing may have changed it, and statusFinal
    // depends on that later state.
    naFila = fila.placaNaFila(f.placa);
    const bool qDepois = naFila && *naFila;
    f.status = statusFinal(f, config, qDepois, s);
    f.codigoFilaAtual.clear();
    if (f.alterando) {
        if (auto r = alteraPesagem(f); !r) {
            m_dm.dialogs().erro(QStringLiteral("Erro ao alterar a pesagem.\n\r") + r.erro());
            d.formulario = f;
            return d;
        }
        atualizaReceberAlteracao(f);
        d.fim = DesfechoGravacao::Fim::Alterou;
        d.ticket = f.numeroTicket;
        d.formulario = f;
        return d;
    }
    // Direct inclusion runs only with the queue off and for anything but a Ticket from an
    // automatic scale. In automatic forms, the gross becomes the live weight.
    const bool ticketDaBalanca = f.tipo == int(TipoPesagem::Ticket) && automatica(f.forma);
    if (!config.filaPesagem && !ticketDaBalanca) {
        if (automatica(f.forma)) f.bruto = double(s);
        // A ticket whose net would not be above 0 is refused rather than stored with a negative net.
        if (f.tara > 0 && f.bruto > 0 && !(f.bruto - f.tara > 0)) {
            m_dm.dialogs().informacao(msg::pesoLiquido);
            d.formulario = f;
            return d;
        }
        QString ticket;
        if (!incluiPesagem(f, f.bruto, f.bruto - f.tara, f.tara, qDepois, &ticket)) {
            d.formulario = f;
            return d;
        }
        d.ticket = ticket;
        if (f.status != QLatin1String("P") && !config.balancaNF)
            perguntaImpressao(ticket, msg::imprimeTicket);
    }
    // The invoice step runs only after a ticket exists, with a status other than "P", and when the
    // plate is confirmed no longer queued; a Carga generates the invoice before the print
    // question.
    if (config.balancaNF && f.status != QLatin1String("P") && !d.ticket.isEmpty()) {
        naFila = fila.placaNaFila(f.placa);
        if (naFila && !*naFila) {
            if (f.tipo == int(TipoPesagem::Carga)) m_acoes.geraNota(d.ticket);
            perguntaImpressao(d.ticket, msg::imprimeTicketNF);
        }
    }
    f.vindoDaFila = false;
    d.fim = DesfechoGravacao::Fim::Concluiu;
    d.formulario = f;
    return d;
}

// The record text is taken before and after the write so the audit holds only the changed fields.
// Only the fields copied below come from the form; every other stored field stays as it was read.
// On a write or post failure the edit is cancelled and nothing is audited.
Sucesso GravacaoPesagem::alteraPesagem(const FormularioGravacao& f) {
    DbfTable& t = m_dm.tbPesagem;
    // "Alterar" of the window has put the row in edit state already; otherwise it is found and edited here.
    if (!t.editando()) {
        auto achou = existeTicket(m_dm, f.numeroTicket);
        if (!achou) return achou.falha();
        if (!*achou)
            return Falha::em(t.fileName(), QStringLiteral("ticket %1 não encontrado").arg(f.numeroTicket));
        auto editou = t.editaRegistro();
        if (!editou) return editou.falha();
        if (!*editou)
            return Falha::em(t.fileName(),
                             QStringLiteral("ticket %1 em uso por outra estação").arg(f.numeroTicket));
    }
    const QString antes = linhasRegistro(t);
    Pesagem p = lePesagem(t);
    const Pesagem nova = pesagemNova(f, config, f.bruto, f.bruto - f.tara, f.tara, {}, m_dm.clock().now());
    p.pesoBruto = nova.pesoBruto;
    p.pesoLiquido = nova.pesoLiquido;
    p.tara = nova.tara;
    p.data = f.data;
    p.horaFim = nova.horaFim;
    for (auto campo :
         {&Pesagem::placa, &Pesagem::placa2, &Pesagem::placa3, &Pesagem::ufPlaca, &Pesagem::ufPlaca2,
          &Pesagem::ufPlaca3, &Pesagem::codProduto, &Pesagem::codCliente, &Pesagem::codFornecedor,
          &Pesagem::transportadora, &Pesagem::tipPesagem, &Pesagem::status, &Pesagem::obs, &Pesagem::tipCarga,
          &Pesagem::motorista, &Pesagem::qtdEspecie})
        p.*campo = nova.*campo;
    p.especie = nova.especie;
    p.valorUnitario = nova.valorUnitario;
    p.usuario = m_dm.carimboUsuario();
    Sucesso s = escrevePesagem(t, p);
    if (s) s = t.post();
    if (!s) {
        (void)t.cancel();
        return s;
    }
    const auto [campos, novos] = diferencas(antes, linhasRegistro(t));
    registraAuditoria(m_dm, EventoAuditoria::Alteracao, p.codigo, p.placa, campos, novos);
    return s;
}

void GravacaoPesagem::atualizaReceberAlteracao(const FormularioGravacao& f) {
    // Only Ticket weighings have a receivable. A false from altera means no title was found, which
    // is reported as information, not as an error.
    if (f.tipo != int(TipoPesagem::Ticket)) return;
    const Pesagem p = pesagemNova(f, config, f.bruto, f.bruto - f.tara, f.tara, {}, m_dm.clock().now());
    ValoresGravacao v = valoresGravacao(f, config, p, false, m_dm.usuarioLogado());
    auto r = ReceberTicket(m_dm).altera(v.tituloReceber());
    if (!r)
        m_dm.dialogs().erro(r.erro());
    else if (!*r)
        m_dm.dialogs().informacao(msg::semTitulo);
}

namespace {
// The ticket row on the current record (the window's row stays where the view has it) or found by number;
// deleted, or kept with status "C" and the user's stamp where the company cancels instead of deleting.
Sucesso excluiOuCancelaTicket(TDM& dm, const QString& ticket) {
    DbfTable& t = dm.tbPesagem;
    // The current row is used when it already holds this ticket, so the view's position is not
    // moved. A ticket that is not found returns success with nothing audited.
    const bool naLinha =
        t.isOpen() && !t.eof() && !t.bof() && t.text(QStringLiteral("CODIGO")).trimmed() == ticket.trimmed();
    if (!naLinha) {
        auto achou = existeTicket(dm, ticket);
        if (!achou) return achou.falha();
        if (!*achou) return {};
    }
    const bool cancela = excluirCancela(dm.EmpresaCNPJ);
    const QString antes = linhasRegistro(t), placa = t.text(QStringLiteral("PLACA")).trimmed();
    Sucesso s = excluiPesagem(t, cancela, dm.carimboUsuario());
    if (!s) return s;
    // A cancellation audits only the changed fields, while a deletion records the whole prior
    // record.
    if (cancela) {
        const auto [campos, novos] = diferencas(antes, linhasRegistro(t));
        registraAuditoria(dm, EventoAuditoria::Cancelamento, ticket, placa, campos, novos);
    } else {
        registraAuditoria(dm, EventoAuditoria::Exclusao, ticket, placa, antes, {});
    }
    return s;
}
}  // namespace

// The receivable is deleted first and its record number kept; a record number of 0 means there is
// nothing to restore. If removing the ticket fails, that record is recalled. An engine exception
// during the restore is returned joined to the original error.
Sucesso GravacaoPesagem::excluiTicket(const QString& ticket) {
    ReceberTicket receber(m_dm);
    auto achou = receber.localiza(ticket);
    if (!achou) return achou.falha();
    DbfTable& rb = m_dm.ibdReceber;
    const uint32_t registroTitulo = *achou ? rb.recNo() : 0;
    if (*achou)
        if (auto r = rb.deleteRecord(); !r) return r;
    const Sucesso s = excluiOuCancelaTicket(m_dm, ticket);
    if (!s && registroTitulo) {
        // The ticket stays, so its receivable comes back.
        try {
            rb.engine()->goTo(registroTitulo);
            rb.engine()->recall();
        } catch (const std::exception& e) {
            return Falha(s.erro() + QStringLiteral("; título a receber não restaurado: ") +
                         QString::fromUtf8(e.what()));
        }
    }
    return s;
}

}  // namespace qx
