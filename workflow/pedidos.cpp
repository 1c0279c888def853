/*
 * Reads a client's open order lines and a product's description through named catalogue
 * statements, formats grid amounts, and settles the invoice request. decideNota picks one step
 * from the ticket's state; geraNota turns that step into an operator message or into
 * chamaNotaFiscal, the only function that calls the launcher.
 */
#include "workflow/pedidos.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "data/seams/operatordialogs.h"
#include "data/tdm.h"

namespace qx {

namespace {

// Keys under which preparaComando finds the open-orders statement and the product-description
// statement.
constexpr const char* kPedidos = "pedido.abertosCliente";
constexpr const char* kDescricao = "pedido.descricaoProduto";

// The ERP's code convention: right-aligned with blanks.
QString direita(const QString& codigo, int largura) { return codigo.trimmed().rightJustified(largura, ' '); }

}  // namespace

const QStringList& titulosPedidos() {
    static const QStringList t{QStringLiteral("Cód. Pedido"),  QStringLiteral("Data"),
                               QStringLiteral("Ped. Cliente"), QStringLiteral("Cód. Produto"),
                               QStringLiteral("Descrição"),    QStringLiteral("Valor"),
                               QStringLiteral("Saldo")};
    return t;
}

Resultado<QList<LinhaPedido>> pedidosAbertos(TDM& dm, const QString& cliente) {
    QSqlQuery q(dm.AdsConnection1());
    q.setForwardOnly(true);
    if (!dm.preparaComando(q, kPedidos)) return Falha::em(QStringLiteral("SIESTORC"), q.lastError().text());
    // The client code is trimmed and right-justified to five, so "12" binds as "   12"; a code
    // longer than five binds whole, not cut.
    q.bindValue(QStringLiteral(":CLIENTE"), direita(cliente, 5));
    if (!q.exec()) return Falha::em(QStringLiteral("SIESTORC"), q.lastError().text());
    const QSqlRecord r = q.record();
    // Column positions are looked up once by name. A name missing from the result gives -1,
    // value(-1) reads an invalid QVariant, and that field comes out empty or zero.
    const int codigo = r.indexOf(QStringLiteral("CODIGO_ORC")), data = r.indexOf(QStringLiteral("DATA")),
              pedido = r.indexOf(QStringLiteral("PEDIDO")), produto = r.indexOf(QStringLiteral("PROD_01")),
              descricao = r.indexOf(QStringLiteral("DESCRICAO")),
              valor = r.indexOf(QStringLiteral("VALOR_01")), saldo = r.indexOf(QStringLiteral("SALDO_01"));
    QList<LinhaPedido> linhas;
    while (q.next()) {
        LinhaPedido l;
        l.codigoOrc = q.value(codigo).toString();
        // The date arrives as text; anything not in ISO form yields an invalid QDate.
        l.data = QDate::fromString(q.value(data).toString(), Qt::ISODate);
        l.pedido = q.value(pedido).toString();
        l.produto = q.value(produto).toString();
        l.descricao = q.value(descricao).toString();
        l.valor = q.value(valor).toDouble();
        l.saldo = q.value(saldo).toDouble();
        linhas.push_back(std::move(l));
    }
    // An error raised while fetching drops the lines read so far and answers the failure instead.
    if (q.lastError().isValid()) return Falha::em(QStringLiteral("SIESTORC"), q.lastError().text());
    return linhas;
}

Resultado<QString> descricaoProdutoPedido(TDM& dm, const QString& produto) {
    QSqlQuery q(dm.AdsConnection1());
    if (!dm.preparaComando(q, kDescricao)) return Falha::em(QStringLiteral("ITEM"), q.lastError().text());
    q.bindValue(QStringLiteral(":CODIGO"), produto);
    if (!q.exec()) return Falha::em(QStringLiteral("ITEM"), q.lastError().text());
    // Only the first column of the first row counts, and no row gives an empty description rather
    // than a failure. The product code is bound as given, without padding.
    return q.next() ? q.value(0).toString() : QString();
}

QString valorPedido(double v) {
    // Brazilian grouping and decimal comma: 1234.5 reads "1.234,50".
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return br.toString(v, 'f', 2);
}

// The checks run in this order, so a pending ticket gives Nada even while it is being edited, and
// an edited ticket is told to save before its type is looked at.
PassoNota decideNota(const EstadoNota& e) {
    if (e.status == QLatin1String("P")) return PassoNota::Nada;
    if (e.gravarHabilitado) return PassoNota::GraveAntes;
    if (e.tipo != 0) return PassoNota::SoCarga;
    return e.temLinha ? PassoNota::Chama : PassoNota::Nada;
}

bool chamaNotaFiscal(const QString& numeroTicket, const LancaErp& erp) {
    // An empty launcher counts as a refusal and nothing is called; otherwise ticket "000123" goes
    // out as " 000123 ".
    if (!erp) return false;
    return erp(QStringLiteral("643"), false, QStringLiteral("Nota Fiscal"), QStringLiteral(" 1 "),
               QLatin1Char(' ') + numeroTicket + QLatin1Char(' '));
}

bool geraNota(const EstadoNota& e, OperatorDialogs& dialogs, const LancaErp& erp) {
    switch (decideNota(e)) {
        case PassoNota::Nada:
            return false;
        case PassoNota::GraveAntes:
            dialogs.informacao(kMsgGraveAntesNota);
            return false;
        case PassoNota::SoCarga:
            dialogs.informacao(kMsgSoNotaCarga);
            return false;
        case PassoNota::Chama:
            break;
    }
    return chamaNotaFiscal(e.numeroTicket, erp);
}

}  // namespace qx
