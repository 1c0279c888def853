/*
 * Turns one new-ticket save into plain values for the save journal and reads them back, builds the
 * ticket row from the form, and at start-up settles a save the journal still holds.
 * recuperaGravacao reads the pending entry and checks PESAGEM for its ticket. With the row
 * present, conclui adds whatever receivable or queue deletion is missing and the audit gets its
 * inclusion record. Without it, desfaz removes any receivable and gives the silo balance back when
 * the decrease is known to have happened. The journal entry is closed only after every one of
 * these writes has succeeded.
 */
#include "workflow/gravacaorecupera.h"

#include <cmath>

#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "workflow/auditoria.h"
#include "workflow/diariogravacao.h"
#include "workflow/gravacaosilo.h"

namespace qx {

QJsonObject ValoresGravacao::json() const {
    return QJsonObject{{"ticket", ticket},
                       {"placa", placa},
                       {"lote", lote},
                       {"silo", silo},
                       {"liquido", liquido},
                       {"atualizaSilo", atualizaSilo},
                       {"excluiFila", excluiFila},
                       {"titulo", titulo},
                       {"cliente", cliente},
                       {"codDoc", codDoc},
                       {"usuario", usuario},
                       {"emissao", emissao.toString(Qt::ISODate)},
                       {"vencimento", vencimento.toString(Qt::ISODate)},
                       {"valor", valor}};
}

// Missing keys read as empty, zero or false, and a date that does not parse gives an invalid
// QDate, so this reads whatever json() wrote through the same ISO date format.
ValoresGravacao ValoresGravacao::deJson(const QJsonObject& o) {
    ValoresGravacao v;
    v.ticket = o.value(QStringLiteral("ticket")).toString();
    v.placa = o.value(QStringLiteral("placa")).toString();
    v.lote = o.value(QStringLiteral("lote")).toString();
    v.silo = o.value(QStringLiteral("silo")).toInt();
    v.liquido = o.value(QStringLiteral("liquido")).toDouble();
    v.atualizaSilo = o.value(QStringLiteral("atualizaSilo")).toBool();
    v.excluiFila = o.value(QStringLiteral("excluiFila")).toBool();
    v.titulo = o.value(QStringLiteral("titulo")).toBool();
    v.cliente = o.value(QStringLiteral("cliente")).toString();
    v.codDoc = o.value(QStringLiteral("codDoc")).toString();
    v.usuario = o.value(QStringLiteral("usuario")).toString();
    v.emissao = QDate::fromString(o.value(QStringLiteral("emissao")).toString(), Qt::ISODate);
    v.vencimento = QDate::fromString(o.value(QStringLiteral("vencimento")).toString(), Qt::ISODate);
    v.valor = o.value(QStringLiteral("valor")).toDouble();
    return v;
}

TituloReceber ValoresGravacao::tituloReceber() const {
    TituloReceber t;
    t.ticket = ticket;
    t.cliente = cliente;
    t.codDoc = codDoc;
    t.usuario = usuario;
    t.emissao = emissao;
    t.vencimento = vencimento;
    t.valor = valor;
    return t;
}

Pesagem pesagemNova(const FormularioGravacao& f, const ConfigPesagem& c, double bruto, double liquido,
                    double tara, const EntradaFila& e, const QDateTime& agora) {
    Pesagem p;
    // The ticket number is padded with zeros to six characters, e.g. " 123" becomes "000123",
    // which is the same key existeTicket seeks.
    p.codigo = f.numeroTicket.trimmed().rightJustified(6, QLatin1Char('0'));
    p.pesoBruto = bruto;
    p.tara = tara;
    p.pesoLiquido = liquido;
    p.data = agora.date();
    // The start time comes from the plate's queue entry and the end time is now, so a ticket with
    // no queue entry gets whatever hora that empty entry holds.
    p.horaIni = e.hora;
    p.horaFim = agora.time().toString(QStringLiteral("HH:mm:ss"));
    p.placa = f.placa.trimmed();
    p.ufPlaca = f.ufPlaca.trimmed();
    p.placa2 = f.placa2.trimmed();
    p.ufPlaca2 = f.ufPlaca2.trimmed();
    p.placa3 = f.placa3.trimmed();
    p.ufPlaca3 = f.ufPlaca3.trimmed();
    p.codProduto = alinhaCodigo(f.produto);
    p.codCliente = alinhaCodigo(f.cliente);
    p.codFornecedor = alinhaCodigo(f.fornecedor);
    p.transportadora = f.transportadora.trimmed();
    p.status = f.status;
    p.obs = f.obs;
    if (f.taraFixa) p.vinculo = QStringLiteral("S");
    p.tipPesagem = legendaForma(f.forma);
    // A plate queued as "Livre" keeps that load type whatever the form says; otherwise the form's
    // type is clamped to 0..4 before it is turned into text.
    const bool livreNaFila = !e.codigo.isEmpty() && e.tipoCarga == int(TipoPesagem::Livre);
    p.tipCarga = livreNaFila ? QStringLiteral("Livre") : textoTipCarga(TipoPesagem(std::clamp(f.tipo, 0, 4)));
    p.motorista = f.motorista.trimmed();
    p.impressao = QStringLiteral("N");
    p.especie = f.especie;
    p.qtdEspecie = f.qtdEspecie.trimmed();
    p.valorUnitario = f.valorUnitario;
    // The silo code is stored only when this save decreases the silo balance and the form names a
    // silo.
    if (atualizaSilo(f, c) && !f.silo.trimmed().isEmpty()) p.codSilo = f.silo.trimmed().toInt();
    return p;
}

ValoresGravacao valoresGravacao(const FormularioGravacao& f, const ConfigPesagem& c, const Pesagem& p,
                                bool excluiFila, const QString& usuario) {
    ValoresGravacao v;
    v.ticket = p.codigo;
    v.placa = p.placa;
    v.lote = c.loteAtual;
    // An empty silo field gives 0 here.
    v.silo = f.silo.trimmed().toInt();
    v.liquido = p.pesoLiquido;
    v.atualizaSilo = atualizaSilo(f, c);
    v.excluiFila = excluiFila;
    // Only a "Ticket" weighing carries a receivable, which conclui and desfaz act on.
    v.titulo = f.tipo == int(TipoPesagem::Ticket);
    v.cliente = p.codCliente;
    v.codDoc = f.codDoc;
    v.usuario = usuario;
    v.emissao = f.data;
    v.vencimento = f.vencimento;
    v.valor = f.valorTitulo;
    return v;
}

// On success PESAGEM stays on the PECODPES order, positioned on the ticket when it was found;
// registraInclusaoRecuperada reads that row.
Resultado<bool> existeTicket(TDM& dm, const QString& ticket) {
    DbfTable& t = dm.tbPesagem;
    if (auto r = t.open(); !r) return r.falha();
    if (auto r = t.setOrder(QStringLiteral("PECODPES")); !r) return r.falha();
    return t.seek(ticket.trimmed());
}

Resultado<qint64> maiorTicket(TDM& dm) {
    DbfTable& t = dm.tbPesagem;
    if (auto r = t.open(); !r) return r.falha();
    if (auto r = t.setOrder(QStringLiteral("PECODPES")); !r) return r.falha();
    if (auto r = t.last(); !r) return r.falha();
    // With the index positioned past the last key (an empty table), the highest number is 0.
    if (t.eof()) return qint64(0);
    return qint64(t.text(QStringLiteral("CODIGO")).trimmed().toLongLong());
}

Sucesso excluiTicketGravado(TDM& dm, const QString& ticket) {
    auto achou = existeTicket(dm, ticket);
    if (!achou) return achou.falha();
    // A ticket that is not stored counts as deleted, with nothing written.
    if (!*achou) return {};
    return dm.tbPesagem.deleteRecord();
}

namespace {

// Balances are compared to within 0.005, so 3800.004 and 3800 count as equal.
bool igual(double a, double b) { return std::fabs(a - b) < 0.005; }

// No ticket row: the save is undone. The silo step is certain when it was noted; when only the balance
// before it was noted, the balance now tells whether the decrease reached the table.
Resultado<QString> desfaz(TDM& dm, const QJsonObject& o, const ValoresGravacao& v) {
    // The receivable is removed whatever the silo state, since no ticket row means the receivable
    // must not stay either.
    if (auto r = ReceberTicket(dm).exclui(v.ticket); !r) return r.falha();
    QString aviso;
    if (v.atualizaSilo && o.value(QStringLiteral("siloBaixado")).toBool()) {
        if (auto r = devolveSaldoSilo(dm, v.lote, v.silo, v.liquido); !r) return r.falha();
    } else if (v.atualizaSilo && o.contains(QStringLiteral("saldoAntes"))) {
        const double antes = o.value(QStringLiteral("saldoAntes")).toDouble();
        auto agora = saldoSilo(dm, v.lote, v.silo);
        if (!agora) return agora.falha();
        // The balance decides the case. With 5000 noted before and 1200 kg net: 3800 now means the
        // decrease was written and 1200 is given back; 5000 means it was not and nothing is done;
        // anything else, or no balance row, only adds the warning for the operator.
        if (*agora && igual(**agora, antes - v.liquido)) {
            if (auto r = devolveSaldoSilo(dm, v.lote, v.silo, v.liquido); !r) return r.falha();
        } else if (!*agora || !igual(**agora, antes)) {
            aviso = QStringLiteral(
                        " Confira o saldo do silo %1 do lote %2: a baixa de %3 kg pode ter sido feita.")
                        .arg(v.silo)
                        .arg(v.lote)
                        .arg(v.liquido, 0, 'f', 0);
        }
    }
    return aviso;
}

// The ticket row is there: the receivable and the queue deletion finish the save.
Sucesso conclui(TDM& dm, const ValoresGravacao& v) {
    if (v.titulo) {
        ReceberTicket receber(dm);
        // The receivable is added only when none is stored yet, so running this twice for the same
        // ticket does not add a second one.
        auto achou = receber.localiza(v.ticket);
        if (!achou) return achou.falha();
        if (!*achou) {
            TituloReceber t = v.tituloReceber();
            if (auto r = receber.inclui(t); !r) return r;
        }
    }
    if (v.excluiFila)
        if (auto r = FilaPesagem(dm).excluiPlaca(v.placa); !r) return r.falha();
    return {};
}

// The finished save's record in the audit trail, unless the save had written it before it was cut short
// (the ticket's last record is its inclusion). PESAGEM's current row is the ticket.
void registraInclusaoRecuperada(TDM& dm, const ValoresGravacao& v) {
    FiltroAuditoria f;
    f.ticket = v.ticket;
    const auto lidos = Auditoria(dm.DiretorioDados).le(f);
    // When the audit trail cannot be read, the inclusion is recorded anyway.
    if (lidos && !lidos->isEmpty() && lidos->last().evento == textoEvento(EventoAuditoria::Inclusao)) return;
    registraAuditoria(dm, EventoAuditoria::Inclusao, v.ticket, v.placa, {}, linhasRegistro(dm.tbPesagem));
}

}  // namespace

Resultado<QString> recuperaGravacao(TDM& dm, DiarioGravacao& diario) {
    const auto pendente = diario.pendente();
    // No pending save gives an empty ticket and shows nothing.
    if (!pendente) return QString();
    const ValoresGravacao v = ValoresGravacao::deJson(*pendente);
    auto existe = existeTicket(dm, v.ticket);
    if (!existe) return existe.falha();
    QString texto;
    if (*existe) {
        if (auto r = conclui(dm, v); !r) return r.falha();
        registraInclusaoRecuperada(dm, v);
        texto = QStringLiteral(
                    "A gravação do ticket nº %1 foi interrompida e foi concluída agora: ticket, "
                    "saldo do silo, título a receber e fila de pesagem estão em dia.")
                    .arg(v.ticket);
    } else {
        auto aviso = desfaz(dm, *pendente, v);
        if (!aviso) return aviso.falha();
        texto = QStringLiteral(
                    "A gravação do ticket nº %1 (placa %2) foi interrompida e foi desfeita: o ticket "
                    "não foi registrado e o veículo continua na fila quando estava nela. Grave a "
                    "pesagem novamente.")
                    .arg(v.ticket, v.placa) +
                *aviso;
    }
    // Every write above returns early on failure before this, so the journal entry survives for
    // the next start; closing it only after they succeed keeps a failed recovery from being
    // forgotten.
    if (auto r = diario.conclui(); !r) return r.falha();
    dm.dialogs().informacao(texto);
    // The message is shown before the settled ticket's number is returned to the caller.
    return v.ticket;
}

}  // namespace qx
