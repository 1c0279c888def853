/*
 * Lays out the four day-by-day reports and runs their preview buttons. Each layout function turns
 * the read rows into QVariantMap rows keyed by the field names its columns and groups use. It
 * fills a DefinicaoBandas with the title, heading lines, columns, groups and general total label,
 * hands both to relatorioEmBandas, and then adds the variables the report's texts quote. Each
 * preview button passes its selection check, its read and its layout to the shared visualiza
 * template, which ends in a dialog or in the preview. The layouts read no database and no clock:
 * the company and today's date arrive in Cabecalho.
 */
#include "reports/relatoriosdiarios.h"

#include "data/seams/clock.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "reports/contexto.h"

namespace qx::rel {

namespace {

// Two-digit day and month and a four-digit year, separated by slashes.
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

// An invalid date, such as one left default-constructed, gives an empty null string.
QString dataBr(const QDate& d) { return d.isValid() ? d.toString(kFormatoData) : QString(); }

// The text of the rows' dates, made once for each run of rows with the same date (they come ordered by
// date) and shared by them.
class DatasBr {
public:
    // Recomputes only when the date differs from the last call. The null check covers the first
    // call, where m_data is still the default invalid date: an invalid d would match it and return
    // the never-set text. An invalid d yields a null string again, so each such call recomputes,
    // which is cheap. Rows out of date order still print correctly; they only share less.
    const QString& operator()(const QDate& d) {
        if (d != m_data || m_texto.isNull()) {
            m_data = d;
            m_texto = dataBr(d);
        }
        return m_texto;
    }

private:
    QDate m_data;
    QString m_texto;
};

// A non-negative casas marks a numeric column and right-aligns it, while -1 keeps Coluna's default
// alignment. For example, coluna("Qtde", "peso", 35, 2, true) gives a right-aligned column with
// two decimals and soma set.
Coluna coluna(const QString& titulo, const QString& campo, qreal largura, int casas = -1, bool soma = false) {
    Coluna c;
    c.titulo = titulo;
    c.campo = campo;
    c.largura = largura;
    c.casas = casas;
    c.soma = soma;
    if (casas >= 0) c.alinha = Alinha::Direita;
    return c;
}

// A group headed by rotulo and its value.
Grupo grupo(const QString& campo, const QString& rotulo, const QString& rodape = {}, bool semRodape = false) {
    Grupo g;
    g.campo = campo;
    // The heading is the label followed by the field in braces. For example, grupo("placa",
    // "Placa: ") heads each group with "Placa: {placa}", and an empty rotulo leaves just "{data}".
    g.cabecalho = rotulo + QLatin1Char('{') + campo + QLatin1Char('}');
    g.rodape = rodape;
    g.semRodape = semRodape;
    return g;
}

// The run's progress as the preview buttons watch it: whether the operator stopped the read.
class Vigia : public Progresso {
public:
    explicit Vigia(Progresso& p) : m_p(p) {}
    // Once the wrapped progress refuses, the refusal latches: later calls return false without
    // asking m_p again, so a stopped run cannot resume. parou() then tells visualiza that the read
    // ended by a stop.
    bool avanca(qint64 feitos, qint64 total) override {
        if (!m_parou && !m_p.avanca(feitos, total)) m_parou = true;
        return !m_parou;
    }
    // Step texts always reach the wrapped progress, stopped or not.
    void etapa(const QString& texto) override { m_p.etapa(texto); }
    bool parou() const { return m_parou; }

private:
    Progresso& m_p;
    bool m_parou = false;
};

// Refusal, failure, stopped, nothing found or the preview: the steps every preview button shares. A read
// the operator stopped shows nothing more.
template <class Linhas, class Le, class Monta>
bool visualiza(TDM& dm, SaidaRelatorio& saida, const Sucesso& selecao, const QString& nenhum,
               Progresso& progresso, Le le, Monta monta) {
    // A refused selection shows its reason as information before any read starts.
    if (!selecao) {
        dm.dialogs().informacao(selecao.erro());
        return false;
    }
    Vigia vigia(progresso);
    const Resultado<Linhas> linhas = le(vigia);
    // Checked before the read's result, so whatever a stopped read returned, failure or rows,
    // reaches no dialog and no preview.
    if (vigia.parou()) return false;
    if (!linhas) {
        dm.dialogs().erro(linhas.erro());
        return false;
    }
    // An empty result is not an error: it shows the caller's nenhum message and skips the preview.
    if (linhas->isEmpty()) {
        dm.dialogs().informacao(nenhum);
        return false;
    }
    // The heading gets the data module's company name and its clock's date, which is read only
    // here, after the rows.
    saida.visualiza(monta(*linhas, Cabecalho{dm.EmpresaNome, dm.clock().now().date()}));
    return true;
}

}  // namespace

// ---- Movement by date -----------------------------------------------------------

Relatorio layoutMovData(const QList<LinhaMovData>& linhas, const SelecaoMovData& s, bool matricial,
                        const Cabecalho& c) {
    DefinicaoBandas d;
    // The dot-matrix version asks for a monospaced font.
    d.monoespacada = matricial;
    d.rotuloPagina = QStringLiteral("Página: ");
    const QString periodo = QStringLiteral("Período de ") + s.dataIni + QStringLiteral(" a ") + s.dataFim;
    // Both versions get the same three heading lines; only the laser title names the plate
    // grouping.
    if (matricial) {
        d.titulo = QStringLiteral("Relatório: Movimentaçao por Data");
        d.cabecalho = {QStringLiteral("Empresa: ") + c.empresa, QStringLiteral("Data: ") + dataBr(c.hoje),
                       periodo};
    } else {
        d.titulo = s.porPlaca ? QStringLiteral("Relatório de Movimentação por Placa")
                              : QStringLiteral("Relatório de Movimentação por Data");
        d.cabecalho = {QStringLiteral("Empresa: ") + c.empresa, QStringLiteral("Data: ") + dataBr(c.hoje),
                       periodo};
    }
    // Only the laser version grouped by plate titles the weight column "Peso por Tonelada".
    const QString peso =
        s.porPlaca && !matricial ? QStringLiteral("Peso por Tonelada") : QStringLiteral("Peso em Toneladas");
    // The weight has no decimals and is summed; casas 0 makes coluna right-align it.
    d.colunas = {coluna(QStringLiteral("Data"), QStringLiteral("data"), 60),
                 coluna(peso, QStringLiteral("peso"), 50, 0, true)};
    // Grouping by plate adds one group with a footer label; semRodape is set for the laser version
    // only.
    if (s.porPlaca)
        d.grupos = {grupo(QStringLiteral("placa"), QStringLiteral("Placa: "),
                          QStringLiteral("Total por Placa...............:"), !matricial)};
    // The dot-leader length of the general total label depends on the mode and, for dot-matrix,
    // also on the plate grouping.
    d.rotuloTotalGeral = !matricial   ? QStringLiteral("Total Geral.................:")
                         : s.porPlaca ? QStringLiteral("Total Geral........................:")
                                      : QStringLiteral("Total Geral.....................:");
    QList<QVariantMap> rows;
    rows.reserve(linhas.size());
    // One DatasBr per layout, so consecutive rows of one date share one text.
    DatasBr datas;
    for (const LinhaMovData& l : linhas)
        rows.append({{QStringLiteral("placa"), l.placa},
                     {QStringLiteral("data"), datas(l.data)},
                     {QStringLiteral("peso"), l.peso}});
    Relatorio r = relatorioEmBandas(d, rows);
    // This report uses upper-case keys. QHash lookups are case-sensitive, so its texts must quote
    // [PERIODO] and [EMPRESA] exactly, while the other layouts in this file use lower-case keys.
    r.variaveis.insert(QStringLiteral("PERIODO"), periodo);
    r.variaveis.insert(QStringLiteral("EMPRESA"), c.empresa);
    return r;
}

bool visualizaMovData(TDM& dm, SaidaRelatorio& saida, const SelecaoMovData& s, bool matricial,
                      Progresso& progresso) {
    // The lambdas capture dm, s and matricial by reference and run before visualiza returns. An
    // empty result shows msgrel::kNenhum, where the other three buttons show kNenhumExcl.
    return visualiza<QList<LinhaMovData>>(
        dm, saida, confereMovData(s), msgrel::kNenhum, progresso,
        [&](Progresso& p) { return leMovData(dm, s, p); },
        [&](const QList<LinhaMovData>& l, const Cabecalho& c) { return layoutMovData(l, s, matricial, c); });
}

// ---- Daily movements --------------------------------------------------------------

Relatorio layoutMovimentacoes(const QList<LinhaMovimentacao>& linhas, const SelecaoMovimentacoes& s,
                              const Cabecalho& c) {
    // nome names the party kind chosen in the selection; it titles the first column and goes into
    // the inner group's footer.
    const QString nome = nomeParte(s.tipo);
    // Unlike movement by date, this period has no "Período de" prefix.
    const QString periodo = s.dataIni + QStringLiteral(" a ") + s.dataFim;
    DefinicaoBandas d;
    d.titulo = QStringLiteral("Relatório de Movimentações");
    d.rotuloPagina = QStringLiteral("Página: ");
    d.cabecalho = {periodo, QStringLiteral("Data: ") + dataBr(c.hoje),
                   QStringLiteral("Empresa: ") + c.empresa};
    // No row built below sets a "vazio" field, so this column carries only its title nome.
    d.colunas = {coluna(nome, QStringLiteral("vazio"), 45),
                 coluna(QStringLiteral("Placa"), QStringLiteral("placa"), 25),
                 coluna(QStringLiteral("Item"), QStringLiteral("item"), 85),
                 coluna(QStringLiteral("Qtde"), QStringLiteral("peso"), 35, 2, true)};
    // Two nested groups, date outside and party inside, each with an empty label, so the heading
    // is the value alone. For example, a party with code 12 and name X heads as "12 - X".
    d.grupos = {
        grupo(QStringLiteral("data"), QString(), QStringLiteral("Total data:")),
        grupo(QStringLiteral("parte"), QString(), QStringLiteral("Total ") + nome + QStringLiteral(":"))};
    d.rotuloTotalGeral = QStringLiteral("Total:");
    QList<QVariantMap> rows;
    rows.reserve(linhas.size());
    DatasBr datas;
    // The party and item values each join a code and a text with " - ".
    for (const LinhaMovimentacao& l : linhas)
        rows.append({{QStringLiteral("data"), datas(l.data)},
                     {QStringLiteral("parte"), l.codigo + QStringLiteral(" - ") + l.nome},
                     {QStringLiteral("placa"), l.placa},
                     {QStringLiteral("item"), l.codItem + QStringLiteral(" - ") + l.descricao},
                     {QStringLiteral("peso"), l.peso}});
    Relatorio r = relatorioEmBandas(d, rows);
    // Lower-case keys: texts quote [periodo], [empresa] and [nome].
    r.variaveis.insert(QStringLiteral("periodo"), periodo);
    r.variaveis.insert(QStringLiteral("empresa"), c.empresa);
    r.variaveis.insert(QStringLiteral("nome"), nome);
    return r;
}

bool visualizaMovimentacoes(TDM& dm, SaidaRelatorio& saida, const SelecaoMovimentacoes& s,
                            Progresso& progresso) {
    return visualiza<QList<LinhaMovimentacao>>(
        dm, saida, confereMovimentacoes(s), msgrel::kNenhumExcl, progresso,
        [&](Progresso& p) { return leMovimentacoes(dm, s, p); },
        [&](const QList<LinhaMovimentacao>& l, const Cabecalho& c) { return layoutMovimentacoes(l, s, c); });
}

// ---- Client per silo --------------------------------------------------------------

Relatorio layoutClienteSilo(const QList<LinhaClienteSilo>& linhas, const SelecaoClienteSilo& s,
                            const Cabecalho& c) {
    DefinicaoBandas d;
    d.rotuloPagina = QStringLiteral("Pág..: ");
    // The company comes from the first row when that row has one; otherwise, including when there
    // are no rows, it comes from the heading.
    const QString empresa =
        linhas.isEmpty() || linhas.first().empresa.isEmpty() ? c.empresa : linhas.first().empresa;
    d.cabecalho = {QStringLiteral("Data : ") + dataBr(c.hoje), QStringLiteral("Empresa : ") + empresa};
    const QString periodo = periodoClienteSilo(s);
    // The period line is added only when periodoClienteSilo returns text.
    if (!periodo.isEmpty()) d.cabecalho.append(periodo);
    // These columns are shared by the three groupings; P.Liq has no decimals and is summed.
    const Coluna pesagem = coluna(QStringLiteral("Pesagem"), QStringLiteral("codPesagem"), 16),
                 data = coluna(QStringLiteral("Data"), QStringLiteral("Data"), 20),
                 placa = coluna(QStringLiteral("Placa"), QStringLiteral("PlacaVeiculo"), 20),
                 liquido = coluna(QStringLiteral("P.Liq"), QStringLiteral("pLiquido"), 22, 0, true),
                 cliente = coluna(QStringLiteral("Cliente"), QStringLiteral("Cliente"), 62);
    Grupo g;
    // Each grouping sets the title, the columns and the group field, and the grouped field is left
    // out of the columns. The Cliente grouping lists Silo and Forno but no client, Silo lists
    // Forno and Cliente, and Forno lists the silo text and Cliente.
    switch (s.agrupa) {
        case sql::AgrupaSilo::Cliente:
            d.titulo = QStringLiteral("Relatório : Silo / Cliente");
            d.colunas = {pesagem,
                         data,
                         placa,
                         coluna(QStringLiteral("Silo"), QStringLiteral("Silo"), 12),
                         coluna(QStringLiteral("Forno"), QStringLiteral("Forno"), 40),
                         liquido,
                         coluna(QStringLiteral("Transportadora"), QStringLiteral("Transportadora"), 60)};
            g = grupo(QStringLiteral("Cliente"), QStringLiteral("Cliente : "));
            break;
        case sql::AgrupaSilo::Silo:
            d.titulo = QStringLiteral("Relatório : Clientes  / Silo");
            d.colunas = {pesagem, data,   placa, coluna(QStringLiteral("Forno"), QStringLiteral("Forno"), 50),
                         liquido, cliente};
            // The silo group breaks on SiloTexto. For example, silo 3 described A heads as "Silo :
            // 3 - A".
            g = grupo(QStringLiteral("SiloTexto"), QStringLiteral("Silo : "));
            break;
        case sql::AgrupaSilo::Forno:
            d.titulo = QStringLiteral("Relatório : Clientes  / Forno");
            d.colunas = {pesagem, data,
                         placa,   coluna(QStringLiteral("Silo"), QStringLiteral("SiloTexto"), 50),
                         liquido, cliente};
            g = grupo(QStringLiteral("Forno"), QStringLiteral("Forno : "));
            break;
    }
    // Set after the switch, so each grouping gets the same footer and count label.
    g.rodape = QStringLiteral("Total P.Liquido");
    g.contagem = QStringLiteral("Número de carregamento :   ");
    d.grupos = {g};
    // The general total gets no label in this report.
    d.rotuloTotalGeral.clear();
    QList<QVariantMap> rows;
    rows.reserve(linhas.size());
    DatasBr datas;
    for (const LinhaClienteSilo& l : linhas)
        rows.append(
            {{QStringLiteral("codPesagem"), l.codPesagem},
             {QStringLiteral("Data"), datas(l.data)},
             {QStringLiteral("PlacaVeiculo"), l.placa},
             {QStringLiteral("Silo"), QString::number(l.noSilo)},
             {QStringLiteral("SiloTexto"), QString::number(l.noSilo) + QStringLiteral(" - ") + l.descSilo},
             {QStringLiteral("Forno"), QString::number(l.codForno) + QStringLiteral(" - ") + l.nomeForno},
             {QStringLiteral("pLiquido"), l.liquido},
             {QStringLiteral("Cliente"), l.cliente},
             {QStringLiteral("Transportadora"), l.transportadora}});
    Relatorio r = relatorioEmBandas(d, rows);
    r.variaveis.insert(QStringLiteral("periodo"), periodo);
    return r;
}

bool visualizaClienteSilo(TDM& dm, SaidaRelatorio& saida, const SelecaoClienteSilo& s, Progresso& progresso) {
    return visualiza<QList<LinhaClienteSilo>>(
        dm, saida, confereClienteSilo(s), msgrel::kNenhumExcl, progresso,
        [&](Progresso& p) { return leClienteSilo(dm, s, p); },
        [&](const QList<LinhaClienteSilo>& l, const Cabecalho& c) { return layoutClienteSilo(l, s, c); });
}

// ---- Ticket listing ---------------------------------------------------------------

Relatorio layoutListagem(const QList<LinhaListagem>& linhas, const SelecaoListagem& s, const Cabecalho& c) {
    DefinicaoBandas d;
    d.titulo = QStringLiteral("Relatório de Ticket de Pesagem");
    d.rotuloPagina = QStringLiteral("Página: ");
    d.cabecalho = {QStringLiteral("Data: ") + dataBr(c.hoje), QStringLiteral("Empresa: ") + c.empresa,
                   QStringLiteral("Período: ") + s.dataIni + QStringLiteral(" a ") + s.dataFim};
    // Peso (TN) has two decimals but no soma.
    d.colunas = {coluna(QStringLiteral("Ticket"), QStringLiteral("codigo"), 16),
                 coluna(QStringLiteral("Cliente"), QStringLiteral("cliente"), 72),
                 coluna(QStringLiteral("Placa"), QStringLiteral("placa"), 20),
                 coluna(QStringLiteral("Peso (TN)"), QStringLiteral("peso"), 20, 2),
                 coluna(QStringLiteral("Hora Ini."), QStringLiteral("horaIni"), 20),
                 coluna(QStringLiteral("Hora Fin."), QStringLiteral("horaFim"), 20),
                 coluna(QStringLiteral("Tempo"), QStringLiteral("tempo"), 20)};
    // Indices 4 to 6 are the two hours and the elapsed time, centred; they follow the order of the
    // list above, so reordering the columns moves the centring.
    for (int i : {4, 5, 6}) d.colunas[i].alinha = Alinha::Centro;
    // One group per date, headed "Data: {data}", with semRodape set.
    d.grupos = {grupo(QStringLiteral("data"), QStringLiteral("Data: "), QString(), true)};
    d.rotuloTotalGeral.clear();
    QList<QVariantMap> rows;
    rows.reserve(linhas.size());
    DatasBr datas;
    for (const LinhaListagem& l : linhas)
        rows.append({{QStringLiteral("codigo"), l.codigo},
                     {QStringLiteral("data"), datas(l.data)},
                     {QStringLiteral("cliente"), l.codCli + l.nomeCli},
                     {QStringLiteral("placa"), l.placa},
                     {QStringLiteral("peso"), l.toneladas},
                     {QStringLiteral("horaIni"), l.horaIni},
                     {QStringLiteral("horaFim"), l.horaFim},
                     {QStringLiteral("tempo"), l.tempo}});
    Relatorio r = relatorioEmBandas(d, rows);
    // Lower-case keys, as in the other layouts but movement by date.
    r.variaveis.insert(QStringLiteral("empresa"), c.empresa);
    r.variaveis.insert(QStringLiteral("dataini"), s.dataIni);
    r.variaveis.insert(QStringLiteral("datafim"), s.dataFim);
    return r;
}

bool visualizaListagem(TDM& dm, SaidaRelatorio& saida, const SelecaoListagem& s, Progresso& progresso) {
    return visualiza<QList<LinhaListagem>>(
        dm, saida, confereListagem(s), msgrel::kNenhumExcl, progresso,
        [&](Progresso& p) { return leListagem(dm, s, p); },
        [&](const QList<LinhaListagem>& l, const Cabecalho& c) { return layoutListagem(l, s, c); });
}

}  // namespace qx::rel
