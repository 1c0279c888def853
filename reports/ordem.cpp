/*
 * Reads one queue entry's loading order through primeiraLinha into a LinhaOrdem, then lays it out
 * either as two hidden page layouts or as a dot-matrix grid. The page layouts print bracketed
 * names that relatorioOrdem fills through the report's variables; the grid writes the values
 * directly and is turned into a preview page by relatorioDaGrade. OrdemCarregamento::imprime runs
 * this path, reporting errors and empty results through the data module's dialogs. It keeps the
 * last page report or grid for the pagina and grade accessors, and hands the chosen output to
 * SaidaRelatorio::visualiza.
 */
#include "reports/ordem.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "data/seams/operatordialogs.h"
#include "data/tdm.h"

namespace qx::rel {

namespace {

// Sizes in millimetres: Page1 is 210 by 148.5 (width greater than height, so it is laid out
// landscape) and Page2 is 210 by 130.
const QSizeF kPagina1(210, 148.5), kPagina2(210, 130);

// The items of both pages, in reading order: label and value, left column then right column.
struct Item {
    // Every item built below leaves valor empty; only rotulo is drawn.
    QString rotulo, valor;
};

void itensComuns(Pagina& pg, const LinhaOrdem& l, bool comForno) {
    // The tare is the only value written directly, with no decimals; the other rows use bracketed
    // variables.
    const QString tara = QStringLiteral(" Tara:") + numeroBr(l.peso, 0) + QStringLiteral(" Kg");
    QList<Item> esquerda = {{QStringLiteral(" Data: [DATA] "), {}},
                            {QStringLiteral(" Nº Nota Fiscal:"), {}},
                            {QStringLiteral(" Placa de Veículo: [PLACA]"), {}},
                            {tara, {}},
                            {QStringLiteral(" Embalagem: [ESPECIE]"), {}},
                            {QStringLiteral(" Cliente: [CODCLIENTE] - [NOME_CLI]"), {}},
                            {QStringLiteral(" Produto: [CODPRODUTO] - [DESCRICAO]"), {}},
                            {QStringLiteral(" Transportadora: [CODIGO_TRA] - [NOME_TRA]"), {}}};
    if (comForno)
        esquerda += QList<Item>{{QStringLiteral(" Forno: [COD_FORNO] - [NOME_FORNO]"), {}},
                                {QStringLiteral(" Box: [BOX]"), {}},
                                {QStringLiteral(" Silo: [NO_SILO]"), {}}};
    // Rows start at 30 mm every 7.5 mm, each with a rule 6.5 mm below its top. Eight rows end at
    // 90 mm and eleven at 112.5.
    qreal y = 30;
    for (const Item& i : esquerda) {
        pg.texto(QRectF(8, y, 194, 6), i.rotulo, 10);
        pg.linha(QPointF(8, y + 6.5), QPointF(202, y + 6.5));
        y += 7.5;
    }
    // The hours share the first row to the right of the date, and only on the kiln page.
    if (comForno) pg.texto(QRectF(110, 30, 90, 6), QStringLiteral("   Horas: [HORA]"), 10);
    // The signatures sit 6 mm below the last row: 96 mm, or 118.5 mm with kiln. The company line
    // is 8 mm lower again, inside both page heights.
    y += 6;
    for (const auto& [x, rotulo] : {std::pair{8.0, QStringLiteral(" Res. Expedição:")},
                                    {108.0, QStringLiteral(" Res. Carregamento:")}}) {
        pg.texto(QRectF(x, y, 40, 6), rotulo, 9);
        // Each rule runs from 38 to 94 mm past its label's x, leaving room for the label text.
        pg.linha(QPointF(x + 38, y + 5), QPointF(x + 94, y + 5));
    }
    pg.texto(QRectF(8, y + 8, 194, 5), QStringLiteral("[EMPRESA]"), 8, false, Alinha::Centro);
}

Pagina paginaOrdem(const LinhaOrdem& l, bool comForno) {
    Pagina pg;
    pg.nome = comForno ? QStringLiteral("Page1") : QStringLiteral("Page2");
    // The kiln variant gets the taller page, for its three extra rows.
    pg.mm = comForno ? kPagina1 : kPagina2;
    // Both variants start hidden; OrdemCarregamento::imprime shows one with mostraSomente.
    pg.visivel = false;
    pg.caixa(QRectF(8, 6, 194, 20));
    pg.texto(QRectF(10, 7, 150, 6), QStringLiteral("REGISTRO DA QUALIDADE"), 11, true);
    pg.texto(QRectF(10, 13, 150, 6), QStringLiteral("ORDEM INTERNA DE CARREGAMENTO"), 11, true);
    pg.texto(QRectF(10, 19.5, 150, 5), QStringLiteral("USO OBRIGATÓRIO: BOTINA, CALÇA, CAMISA"), 8);
    pg.texto(QRectF(160, 8, 40, 5), QStringLiteral("RQ. 036"), 9, false, Alinha::Direita);
    pg.texto(QRectF(160, 15, 40, 5), QStringLiteral("Página 1/1"), 9, false, Alinha::Direita);
    itensComuns(pg, l, comForno);
    return pg;
}

}  // namespace

Resultado<std::optional<LinhaOrdem>> leLinhaOrdem(TDM& dm, int codigoFila) {
    // A failed query is passed on as its failure, and no row gives an empty optional; both cases
    // are handled by imprime.
    const auto linha = primeiraLinha(dm, "impressao.ordemCarregamento", QStringLiteral("CODIGO"), codigoFila,
                                     QStringLiteral("FILA"));
    if (!linha) return linha.falha();
    if (!linha->has_value()) return std::optional<LinhaOrdem>();
    const QSqlRecord& q = **linha;
    LinhaOrdem l;
    // DATA is read as ISO text and rewritten as dd/MM/yyyy. Text that is not ISO gives an empty
    // date.
    const QDate d = QDate::fromString(texto(q, "DATA", Aparar::Ambos), Qt::ISODate);
    l.data = d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    l.hora = texto(q, "HORA", Aparar::Ambos);
    l.placa = texto(q, "PLACA", Aparar::Ambos);
    // A null or non-numeric PESO becomes 0.
    l.peso = q.value(QStringLiteral("PESO")).toDouble();
    l.codCliente = texto(q, "CODCLIENTE", Aparar::Ambos);
    l.nomeCliente = texto(q, "NOME_CLI", Aparar::Ambos);
    l.codProduto = texto(q, "CODPRODUTO", Aparar::Ambos);
    l.descricao = texto(q, "DESCRICAO", Aparar::Ambos);
    l.codForno = texto(q, "COD_FORNO", Aparar::Ambos);
    l.nomeForno = texto(q, "NOME_FORNO", Aparar::Ambos);
    l.noSilo = texto(q, "NO_SILO", Aparar::Ambos);
    const QString noBox = texto(q, "NO_BOX", Aparar::Ambos), nomeBox = texto(q, "nome_box", Aparar::Ambos);
    // With a box name the two are joined, so "3" and "A" give "3-A"; otherwise only the number is
    // used.
    l.box = nomeBox.isEmpty() ? noBox : noBox + QLatin1Char('-') + nomeBox;
    l.codTransp = texto(q, "CODIGO_TRA", Aparar::Ambos);
    l.nomeTransp = texto(q, "NOME_TRA", Aparar::Ambos);
    l.especie = texto(q, "ESPECIE", Aparar::Ambos);
    return std::optional<LinhaOrdem>(l);
}

// Builds both pages and fills a variable for each bracketed name they use. Both pages stay hidden
// until the caller picks one.
Relatorio relatorioOrdem(const LinhaOrdem& l, const QString& empresa) {
    Relatorio r;
    r.titulo = QStringLiteral("Ordem Interna de Carregamento");
    r.paginas = {paginaOrdem(l, true), paginaOrdem(l, false)};
    auto& v = r.variaveis;
    v[QStringLiteral("DATA")] = l.data;
    v[QStringLiteral("HORA")] = l.hora;
    v[QStringLiteral("PLACA")] = l.placa;
    v[QStringLiteral("CODCLIENTE")] = l.codCliente;
    v[QStringLiteral("NOME_CLI")] = l.nomeCliente;
    v[QStringLiteral("CODPRODUTO")] = l.codProduto;
    v[QStringLiteral("DESCRICAO")] = l.descricao;
    v[QStringLiteral("COD_FORNO")] = l.codForno;
    v[QStringLiteral("NOME_FORNO")] = l.nomeForno;
    v[QStringLiteral("NO_SILO")] = l.noSilo;
    v[QStringLiteral("BOX")] = l.box;
    v[QStringLiteral("CODIGO_TRA")] = l.codTransp;
    v[QStringLiteral("NOME_TRA")] = l.nomeTransp;
    v[QStringLiteral("ESPECIE")] = l.especie;
    v[QStringLiteral("EMPRESA")] = empresa;
    return r;
}

// The page length of 33 matches the 33 rows of the grid built by gradeOrdem.
QByteArray inicioMatricialOrdem() { return esc::comprimentoPagina(33) + esc::condensado(); }

GradeMatricial gradeOrdem(const LinhaOrdem& l, const QString& empresa) {
    GradeMatricial g(33, 120);
    g.escreve(2, 2, QStringLiteral("CAL "));
    g.escreve(3, 2, QStringLiteral("MARVENTO"));
    g.centraliza(2, 20, 100, QStringLiteral("REGISTRO DA QUALIDADE"));
    g.centraliza(3, 20, 100, QStringLiteral("ORDEM INTERNA DE CARREGAMENTO"));
    g.alinhaDireita(2, 101, 120, QStringLiteral("RQ. 036"));
    g.alinhaDireita(3, 101, 120, QStringLiteral("Pagina 1/1"));
    g.centraliza(4, 20, 100, QStringLiteral("USO OBRIGATORIO : BOTINA, CALÇA, CAMISA"));
    g.regua(5, 1, 120);
    const QString linhas[] = {
        QStringLiteral(" Data: ") + l.data + QStringLiteral("    Horas: ") + l.hora,
        QStringLiteral(" No Nota Fiscal:"),
        QStringLiteral(" Placa do Veiculo: ") + l.placa,
        QStringLiteral(" Tara:") + numeroBr(l.peso, 0) + QStringLiteral(" Kg"),
        QStringLiteral(" Embalagem: ") + l.especie,
        QStringLiteral(" Cliente: ") + l.codCliente + QStringLiteral(" - ") + l.nomeCliente,
        QStringLiteral(" Produto: ") + l.codProduto + QStringLiteral(" - ") + l.descricao,
        QStringLiteral(" Transportadora: ") + l.codTransp + QStringLiteral(" - ") + l.nomeTransp,
        QStringLiteral(" Forno: ") + l.codForno + QStringLiteral(" - ") + l.nomeForno,
        QStringLiteral(" Box: ") + l.box,
        QStringLiteral(" Silo: ") + l.noSilo,
    };
    // Eleven lines on every second row, 7 to 27, leave y at 29.
    int y = 7;
    for (const QString& t : linhas) {
        g.escreve(y, 1, t);
        y += 2;
    }
    // The 17-character label plus 40 underscores end at column 57, before the second signature at
    // column 61. The company is centred two rows lower, on row 32 of 33.
    g.escreve(y + 1, 1, QStringLiteral(" Res. Expedicao: ") + QString(40, QLatin1Char('_')));
    g.escreve(y + 1, 61, QStringLiteral(" Res. Carregamento: ") + QString(38, QLatin1Char('_')));
    g.centraliza(y + 3, 1, 120, empresa);
    return g;
}

bool OrdemCarregamento::imprime(const ContextoTicket& ctx) {
    // Cleared first so that, after a page print or an early return, grade() is empty instead of
    // showing an earlier grid.
    m_grade.reset();
    // A queue code that is not numeric becomes 0 through toInt.
    const auto linha = leLinhaOrdem(m_dm, ctx.codigoFila.trimmed().toInt());
    if (!linha) {
        m_dm.dialogs().erro(linha.erro());
        return false;
    }
    if (!linha->has_value()) {
        m_dm.dialogs().informacao(QStringLiteral("Nenhum registro encontrado"));
        return false;
    }
    LinhaOrdem l = **linha;
    // The grid is used only for the MARVENTO layout key together with a printer type of
    // "Matricial", compared without regard to case.
    const bool matricial =
        ctx.chaveLayout == QLatin1String("MARVENTO") &&
        m_dm.TipoImp.trimmed().compare(QLatin1String("Matricial"), Qt::CaseInsensitive) == 0;
    // Only the page output adds the trailers to the plate; the grid prints the bare plate.
    if (!matricial) l.placa = placaComAcoplados(l.placa, ctx.acop1, ctx.ufAcop1, ctx.acop2, ctx.ufAcop2);
    // Only loading-type weighings have a loading order.
    if (ctx.tipo == TipoPesagem::Descarga) return false;
    if (matricial) {
        // The grid is kept in m_grade and previewed on a 297 by 210 mm sheet, which aplicaTamanho
        // lays out as landscape.
        m_grade = gradeOrdem(l, m_dm.EmpresaNome);
        m_saida.visualiza(
            relatorioDaGrade(*m_grade, QSizeF(297, 210), QStringLiteral("Ordem Interna de Carregamento")));
        return true;
    }
    m_pagina = relatorioOrdem(l, m_dm.EmpresaNome);
    // The PELTRAK key shows the page without kiln, box and silo; every other key shows Page1.
    m_pagina.mostraSomente(ctx.chaveLayout == QLatin1String("PELTRAK") ? QStringLiteral("Page2")
                                                                       : QStringLiteral("Page1"));
    m_saida.visualiza(m_pagina);
    return true;
}

}  // namespace qx::rel
