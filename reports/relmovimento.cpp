/*
 * Builds the two movement layouts on the band engine. Both start from base, which sets the
 * landscape paper and the title, plus a heading whose [EMPRESA] and [PERIODO] are filled from the
 * variables. Both end in monta, which runs relatorioEmBandas and replaces the report's variables
 * with the caller's table. The monthly report picks its columns and groups from the report type
 * and the grouping; for the product grouping it reorders the rows so that each product's party
 * groups sit together. The vehicle report picks its columns and groups from the selection.
 */
#include "reports/relmovimento.h"

#include <algorithm>

#include "reports/bandas.h"

namespace qx::rel {

namespace {

using relatorios::TipoRelatorio;

// Wider than tall, so it prints landscape.
const QSizeF kPaisagem{297, 210};

// Uses Coluna's default alignment; titles are read as UTF-8 so their accents print.
Coluna texto(const char* titulo, const char* campo, qreal largura) {
    return {QString::fromUtf8(titulo), QLatin1String(campo), largura};
}
// Weight columns are 24 mm wide, right-aligned, with no decimals; soma is on unless asked off.
Coluna peso(const char* titulo, const char* campo, bool soma = true) {
    return {QString::fromUtf8(titulo), QLatin1String(campo), 24, Alinha::Direita, 0, soma};
}

DefinicaoBandas base(const QString& rotuloPagina, const QDate& hoje) {
    DefinicaoBandas d;
    d.titulo = kTituloMovimento;
    d.mm = kPaisagem;
    d.rotuloPagina = rotuloPagina;
    // Only the date is fixed here; the company and the period are quoted as variables, so the
    // caller's table must carry them.
    d.cabecalho = {QStringLiteral("Empresa: [EMPRESA]"),
                   QStringLiteral("Data: ") + hoje.toString(QStringLiteral("dd/MM/yyyy")),
                   QStringLiteral("[PERIODO]")};
    return d;
}

Relatorio monta(const DefinicaoBandas& d, QList<QVariantMap> linhas, const QHash<QString, QString>& v) {
    Relatorio r = relatorioEmBandas(d, std::move(linhas));
    // This is an assignment, not a merge: any variable relatorioEmBandas put in the table is
    // replaced by v.
    r.variaveis = v;
    return r;
}

}  // namespace

Relatorio relatorioMovMensal(QList<QVariantMap> linhas, TipoRelatorio tipo, sql::MovimentoPor por,
                             const QHash<QString, QString>& variaveis, const QDate& hoje) {
    DefinicaoBandas d = base(QStringLiteral("Página: "), hoje);
    d.cabecalhoCentro = {QStringLiteral("[STATUS]")};
    d.rotuloTotalGeral = QStringLiteral("Total Geral.................:");
    // Analytic reports get detail lines and synthetic ones do not, except the synthetic product
    // report below, which turns them back on with no groups.
    d.detalhes = tipo == TipoRelatorio::Analitico;
    const QList<Coluna> pesos = {peso("Tara", "TARA"), peso("P.Bruto", "PBRUTO"),
                                 peso("P.Líquido", "PLIQUI")};
    if (por == sql::MovimentoPor::Produto) {
        if (d.detalhes) {
            d.colunas = QList<Coluna>{texto("Placa", "PLACA", 150)} + pesos;
            d.grupos = {
                {QStringLiteral("CODPROD"), QStringLiteral("Produto : {CODPROD} - {DESCRICAO}"),
                 QStringLiteral("Total do Produto......:")},
                {QStringLiteral("FANTASIA"), QStringLiteral("{FANTASIA}"), QStringLiteral("Total......:")}};
        } else {
            d.colunas =
                QList<Coluna>{texto("Produto", "CODPROD", 25), texto("Descrição", "DESCRICAO", 125)} + pesos;
            d.detalhes = true;  // one line per row, no groups
        }
        // Only the synthetic product layout has no groups; its rows keep the statement's order.
        if (d.grupos.isEmpty()) return monta(d, std::move(linhas), variaveis);
        // The statement orders by product only: the party groups of one product are brought together.
        QHash<QString, int> ordem;  // products in the statement's order
        // Each product code gets the index of its first appearance. For example, rows of products
        // 7, 3 and 7 give 7→0 and 3→1.
        for (const QVariantMap& l : linhas) {
            const QString p = l.value(QStringLiteral("CODPROD")).toString();
            if (!ordem.contains(p)) ordem.insert(p, int(ordem.size()));
        }
        // Stable sort by that index, then by FANTASIA. In the example, every row of 7 comes before
        // those of 3, each product's rows follow party name order, and rows with the same product
        // and party keep their order.
        std::stable_sort(linhas.begin(), linhas.end(), [&](const QVariantMap& a, const QVariantMap& b) {
            const int pa = ordem.value(a.value(QStringLiteral("CODPROD")).toString()),
                      pb = ordem.value(b.value(QStringLiteral("CODPROD")).toString());
            if (pa != pb) return pa < pb;
            return a.value(QStringLiteral("FANTASIA")).toString() <
                   b.value(QStringLiteral("FANTASIA")).toString();
        });
        return monta(d, std::move(linhas), variaveis);
    }
    // Any grouping other than product is by party: the client label for Cliente, the supplier
    // label otherwise.
    const bool cliente = por == sql::MovimentoPor::Cliente;
    d.grupos = {{QStringLiteral("CODCF"),
                 cliente ? QStringLiteral("Cliente: {CODCF} - {NOME}")
                         : QStringLiteral("Fornecedor: {CODCF} - {NOME}"),
                 cliente ? QStringLiteral("Total por Clientes......:")
                         : QStringLiteral("Total por Fornecedor ......:")}};
    // The product column joins the row's code and description when it is printed: the rows are not
    // rewritten (nor copied, when the caller still holds them).
    Coluna produto = texto("Produto", "PRODUTO", 85);
    // Only the code is trimmed. For example, CODPROD " 12 " and DESCRICAO "Areia" print
    // "12-Areia".
    produto.valor = [](const QVariantMap& l) -> QVariant {
        return l.value(QStringLiteral("CODPROD")).toString().trimmed() + QLatin1Char('-') +
               l.value(QStringLiteral("DESCRICAO")).toString();
    };
    d.colunas = QList<Coluna>{texto("Ticket", "CODIGO", 18),     produto,
                              texto("Placa", "PLACA", 22),       texto("Data", "DATA", 22),
                              texto("Hora Ini.", "HORAINI", 20), texto("Hora Fim", "HORAFIM", 20)} +
                pesos;
    return monta(d, std::move(linhas), variaveis);
}

Relatorio relatorioMovVeiculo(const QList<QVariantMap>& linhas, const relatorios::SelecaoMovVeiculo& s,
                              const QHash<QString, QString>& variaveis, const QDate& hoje) {
    DefinicaoBandas d = base(s.porCliente ? QStringLiteral("Página: ") : QStringLiteral("Pág.: "), hoje);
    // The analytic type prints detail lines.
    d.detalhes = s.tipo == TipoRelatorio::Analitico;
    d.rotuloTotalGeral = QStringLiteral("Total Geral .....................................:");
    // The general total line gives captions for the two summed weight fields; their spelling
    // depends on porCliente.
    d.legendasTotalGeral = {
        {QStringLiteral("PESO_BRUTO"), s.porCliente ? QStringLiteral("P. Bruto") : QStringLiteral("P.Bruto")},
        {QStringLiteral("PESO_LIQUI"),
         s.porCliente ? QStringLiteral("P. Líquido") : QStringLiteral("P.Líquido")}};
    // Tara is not summed in this report.
    const QList<Coluna> pesos = {peso("Tara", "TARA", false), peso("P.Bruto", "PESO_BRUTO"),
                                 peso("P.Líq.", "PESO_LIQUI")};
    const QList<Coluna> fim =
        QList<Coluna>{texto("Produto", "PRODUTO", 55), texto("Data", "DATA", 22),
                      texto("Hora Ini.", "HORAINI", 18), texto("Hora Fim", "HORAFIM", 18)} +
        pesos;
    // The client window always groups by plate; the supplier window groups by plate or by COD,
    // headed with the party text.
    if (s.porCliente || s.agrupa == sql::AgrupaVeiculo::Placa) {
        d.grupos = {{QStringLiteral("PLACA"), QStringLiteral("Veículo: {PLACA}"),
                     QStringLiteral("Total por Veículo............................:")}};
        d.colunas = QList<Coluna>{texto("Ticket", "CODIGO", 18),
                                  texto(s.porCliente ? "Cliente" : "Fornecedor", "PARTE", 64)} +
                    fim;
    } else {
        // The footer label differs only in dot count between analytic and synthetic.
        d.grupos = {{QStringLiteral("COD"), QStringLiteral("{PARTE}"),
                     d.detalhes ? QStringLiteral("Total por Fornecedor.......................:")
                                : QStringLiteral("Total por Fornecedor.....................:")}};
        d.colunas = QList<Coluna>{texto("Ticket", "CODIGO", 18), texto("Placa", "PLACA", 64)} + fim;
    }
    return monta(d, linhas, variaveis);
}

}  // namespace qx::rel
