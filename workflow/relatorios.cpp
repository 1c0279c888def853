/*
 * Shared pieces of the report windows and two of the reports themselves. periodoDigitado checks a
 * typed period, and executa refreshes the bridge, prepares a built statement and binds its named
 * parameters; the other report code calls both. executaMovMensal streams the monthly movement rows
 * into a temporary TmpBAL1 table and reads them back as the layout's lines, while
 * executaMovVeiculo builds one map per row straight from the query. Both return with cancelada set
 * and no lines when the progress callback stops them.
 */
#include "workflow/relatorios.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <array>
#include <cmath>

#include "data/caminhos.h"
#include "data/qxutil.h"
#include "data/sql/layouts.hpp"
#include "data/tdm.h"
#include "sqlbridge/bridge.hpp"

namespace qx::relatorios {

namespace {

const QString kDataInvalida = QStringLiteral("Data Inválida!");
const QString kFimAntesInicio = QStringLiteral("Data Final menor que a data Inicial!");

QString iso(const QDate& d) { return d.toString(Qt::ISODate); }

QString campo(const QSqlQuery& q, int i) { return q.value(i).toString(); }

// Weights are rounded to whole units, halves away from zero: 1234.5 becomes 1235.
double kg(const QVariant& v) { return std::round(v.toDouble()); }

// The start and end of a range, both filled or the range is left out.
bool faixa(const QString& ini, const QString& fim, QHash<QString, QVariant>& valores, const char* pIni,
           const char* pFim, bool brancoConta) {
    // With brancoConta a value of blanks counts as filled; without it both ends are trimmed first.
    // Either way one end alone leaves the range out and binds nothing.
    const bool cheia =
        brancoConta ? !ini.isEmpty() && !fim.isEmpty() : !ini.trimmed().isEmpty() && !fim.trimmed().isEmpty();
    if (cheia) {
        valores.insert(QLatin1String(pIni), fimDeFaixa(ini));
        valores.insert(QLatin1String(pFim), fimDeFaixa(fim));
    }
    return cheia;
}

}  // namespace

Resultado<Periodo> periodoDigitado(const QString& inicio, const QString& fim) {
    const DataDigitada i = leData(inicio), f = leData(fim);
    if (i.estado != DataDigitada::Valida || f.estado != DataDigitada::Valida) return Falha(kDataInvalida);
    // Equal dates make a one-day period; only an end before the start is refused.
    if (f.data < i.data) return Falha(kFimAntesInicio);
    return Periodo{i.data, f.data};
}

Sucesso executa(TDM& dm, QSqlQuery& q, const sql::BuiltStatement& st,
                const QHash<QString, QVariant>& valores) {
    std::string erro;
    // The bridge is refreshed before every statement; with no bridge or a failed refresh, the
    // failure is reported against the data directory with the bridge's message.
    if (!dm.bridge() || !dm.bridge()->refresh(&erro))
        return Falha::em(dm.DiretorioDados, QString::fromStdString(erro));
    // Forward-only is set before preparing, so the rows are read once, in order.
    q.setForwardOnly(true);
    if (!q.prepare(QString::fromStdString(st.sql)))
        return Falha::em(QStringLiteral("PESAGEM"), q.lastError().text());
    for (const std::string& p : st.params) {
        const QString nome = QString::fromStdString(p);
        // Each parameter is bound by name with a colon prefix; a name missing from valores binds
        // an invalid QVariant, a null value.
        q.bindValue(QLatin1Char(':') + nome, valores.value(nome));
    }
    if (!q.exec()) return Falha::em(QStringLiteral("PESAGEM"), q.lastError().text());
    return {};
}

QString textoPeriodo(const QString& inicio, const QString& fim) {
    return QStringLiteral("Período de ") + inicio + QStringLiteral(" a ") + fim;
}

QString fimDeFaixa(const QString& texto) { return qxUtil::alinhaDireita(texto.trimmed(), 5); }

std::vector<xbase::FieldSpec> camposTmpBal1(int tamItem) {
    return sql::parseFields(sql::kCamposTmpBal1, tamItem);
}

QString rotuloProduto(const QString& cliente, const QString& fornecedor) {
    const bool c = !cliente.trimmed().isEmpty(), f = !fornecedor.trimmed().isEmpty();
    if (c && f) return QStringLiteral("Cliente: ") + cliente + QStringLiteral(" Fornecedor:") + fornecedor;
    if (c) return QStringLiteral("Cliente: ") + cliente;
    if (f) return QStringLiteral("Fornecedor: ") + fornecedor;
    return {};
}

Resultado<ExecucaoMovMensal> executaMovMensal(TDM& dm, const SelecaoMovMensal& s, Progresso& progresso,
                                              const QString& pastaTemporaria) {
    const auto periodo = periodoDigitado(s.dataInicial, s.dataFinal);
    if (!periodo) return periodo.falha();
    QHash<QString, QVariant> valores{{QStringLiteral("DATAINI"), iso(periodo->inicio)},
                                     {QStringLiteral("DATAFIM"), iso(periodo->fim)}};
    const bool produto = s.por == sql::MovimentoPor::Produto;
    const bool faixaCodigo =
        !produto && faixa(s.codigoInicial, s.codigoFinal, valores, "CODINI", "CODFIM", false);
    const bool faixaProduto = faixa(s.produtoInicial, s.produtoFinal, valores, "PRODINI", "PRODFIM", false);
    const sql::BuiltStatement st = sql::montaMovMensal(s.por, s.somenteCanceladas, faixaCodigo, faixaProduto);

    // A non-positive item width in the data module falls back to 5, both for the product code
    // padding and for the work table's field.
    const int tamItem = dm.TamItem > 0 ? dm.TamItem : 5;
    // The work table is created before the statement runs, so a folder that cannot hold it fails
    // before any database work.
    auto tabela =
        TabelaTemporaria::cria(QStringLiteral("TmpBAL1.dbf"), camposTmpBal1(tamItem), pastaTemporaria);
    if (!tabela) return tabela.falha();
    ExecucaoMovMensal r;
    r.tabela = std::move(*tabela);

    progresso.etapa(QStringLiteral("Lendo as pesagens..."));
    QSqlQuery q(dm.AdsConnection1());
    if (Sucesso ok = executa(dm, q, st, valores); !ok) return ok.falha();
    // The statement's columns found by name once, not on every row.
    enum Coluna {
        Codigo,
        Bruto,
        Liquido,
        Tara,
        Data,
        HoraIni,
        HoraFim,
        Placa,
        Cod,
        CodProd,
        Nome,
        Fantasia,
        Descricao,
        Cliente,
        Fornecedor,
        Colunas
    };
    static constexpr const char* kNomes[Colunas] = {
        "CODIGO", "PESO_BRUTO", "PESO_LIQUI", "TARA",     "DATA",      "HORAINI", "HORAFIM",   "PLACA",
        "COD",    "COD_PROD",   "NOME",       "FANTASIA", "DESCRICAO", "CLIENTE", "FORNECEDOR"};
    std::array<int, Colunas> col{};
    const QSqlRecord rec = q.record();
    // indexOf gives -1 for a column this statement does not return, and q.value(-1) then yields an
    // invalid QVariant, so such slots write empty values.
    for (int i = 0; i < Colunas; ++i) col[size_t(i)] = rec.indexOf(QLatin1String(kNomes[i]));
    qint64 n = 0;
    while (q.next()) {
        QVariantList v;  // in the work table's field order
        const QString codProd = qxUtil::alinhaDireita(q.value(col[CodProd]).toString().trimmed(), tamItem);
        if (produto) {
            // By product the row has no ticket code, date, hours, party code or name; the Fantasia
            // slot carries the client and supplier label from rotuloProduto instead.
            v = {QVariant(),
                 kg(q.value(col[Bruto])),
                 kg(q.value(col[Liquido])),
                 kg(q.value(col[Tara])),
                 QVariant(),
                 QVariant(),
                 QVariant(),
                 campo(q, col[Placa]),
                 QVariant(),
                 codProd,
                 QVariant(),
                 rotuloProduto(campo(q, col[Cliente]).trimmed(), campo(q, col[Fornecedor]).trimmed()),
                 campo(q, col[Descricao])};
        } else {
            v = {campo(q, col[Codigo]),
                 kg(q.value(col[Bruto])),
                 kg(q.value(col[Liquido])),
                 kg(q.value(col[Tara])),
                 QDate::fromString(campo(q, col[Data]), Qt::ISODate),
                 campo(q, col[HoraIni]),
                 campo(q, col[HoraFim]),
                 campo(q, col[Placa]),
                 campo(q, col[Cod]),
                 codProd,
                 campo(q, col[Nome]),
                 campo(q, col[Fantasia]),
                 campo(q, col[Descricao])};
        }
        if (Sucesso ok = r.tabela->acrescenta(v); !ok) return ok.falha();
        if (!progresso.avanca(++n, -1)) {
            // A stop drops the work table and returns success with cancelada set, so callers tell
            // a stop from a finished run by that flag, not by the result.
            r.tabela.reset();
            r.cancelada = true;
            return r;
        }
    }
    // The query is finished before the work table is closed and read back; the lines come from the
    // table, not from the query.
    q.finish();
    if (Sucesso ok = r.tabela->fecha(); !ok) return ok.falha();
    progresso.etapa(QStringLiteral("Montando o relatório..."));
    auto linhas = r.tabela->leLinhas();
    if (!linhas) return linhas.falha();
    r.linhas = std::move(*linhas);
    r.variaveis = {
        {QStringLiteral("PERIODO"), textoPeriodo(s.dataInicial, s.dataFinal)},
        {QStringLiteral("EMPRESA"), dm.DadosSisEmpresa.trimmed()},
        {QStringLiteral("STATUS"), s.somenteCanceladas ? QStringLiteral("TICKETS CANCELADOS") : QString()},
        {QStringLiteral("FORCLI"), QString()}};
    return r;
}

std::optional<QString> verificaMovVeiculoCliente(const SelecaoMovVeiculo& s) {
    const DataDigitada i = leData(s.dataInicial), f = leData(s.dataFinal);
    // A reversed period is reported as no records found rather than as a date error; impossible
    // dates are left to periodoDigitado.
    if (i.estado == DataDigitada::Valida && f.estado == DataDigitada::Valida && f.data < i.data)
        return kNenhumRegistro;
    // Codes are compared as text, character by character: "00009" comes before "00010", but "9"
    // comes after "10". An empty start with a filled end passes.
    if (s.codigoInicial > s.codigoFinal)
        return QStringLiteral("Intervalo entre Cliente Inicial e Final inválido.");
    if (s.produtoInicial > s.produtoFinal)
        return QStringLiteral("Intervalo entre Produto Inicial e Final inválido.");
    return std::nullopt;
}

Resultado<ExecucaoMovVeiculo> executaMovVeiculo(TDM& dm, const SelecaoMovVeiculo& s, Progresso& progresso) {
    // For clients these checks run before the period check, so their messages come first.
    if (s.porCliente)
        if (const auto erro = verificaMovVeiculoCliente(s)) return Falha(*erro);
    const auto periodo = periodoDigitado(s.dataInicial, s.dataFinal);
    if (!periodo) return periodo.falha();
    QHash<QString, QVariant> valores{{QStringLiteral("DATAINI"), iso(periodo->inicio)},
                                     {QStringLiteral("DATAFIM"), iso(periodo->fim)}};
    // The suppliers' window takes an end of blanks as filled; the clients' checks already refused one end
    // alone.
    const bool faixaParte = faixa(s.codigoInicial, s.codigoFinal, valores, "CODINI", "CODFIM", true);
    const bool faixaProduto = faixa(s.produtoInicial, s.produtoFinal, valores, "PRODINI", "PRODFIM", true);
    const QString placa = s.placa.trimmed().toUpper();
    // PLACA is bound only when a plate was typed, upper-cased.
    if (!placa.isEmpty()) valores.insert(QStringLiteral("PLACA"), placa);
    const sql::BuiltStatement st =
        s.porCliente ? sql::montaMovVeiculoCliente(s.toneladas, faixaParte, faixaProduto, !placa.isEmpty())
                     : sql::montaMovVeiculoFornecedor(s.agrupa, s.toneladas, faixaParte, faixaProduto,
                                                      !placa.isEmpty());
    progresso.etapa(QStringLiteral("Lendo as pesagens..."));
    QSqlQuery q(dm.AdsConnection1());
    if (Sucesso ok = executa(dm, q, st, valores); !ok) return ok.falha();
    const QSqlRecord rec = q.record();
    const QString nomeParte = s.porCliente ? QStringLiteral("NOME_CLI") : QStringLiteral("NOME_FOR");
    // The party's name column is left out of the generic copy and comes back as NOME and inside
    // PARTE.
    const int cNome = rec.indexOf(nomeParte);
    ExecucaoMovVeiculo r;
    qint64 n = 0;
    while (q.next()) {
        QVariantMap l;
        for (int i = 0; i < rec.count(); ++i) {
            // Every other column is copied under its upper-cased name; DATA is then replaced by a
            // QDate parsed from the ISO text.
            const QString nome = rec.fieldName(i).toUpper();
            if (i == cNome) continue;
            l.insert(nome, q.value(i));
        }
        l.insert(QStringLiteral("DATA"),
                 QDate::fromString(q.value(rec.indexOf(QStringLiteral("DATA"))).toString(), Qt::ISODate));
        const QString cod = l.value(QStringLiteral("COD")).toString().trimmed();
        const QString nome = q.value(cNome).toString().trimmed();
        l.insert(QStringLiteral("NOME"), nome);
        // PARTE and PRODUTO join code and name with " - ": COD "00012" with name "X" gives "00012
        // - X".
        l.insert(QStringLiteral("PARTE"), cod + QStringLiteral(" - ") + nome);
        l.insert(QStringLiteral("PRODUTO"), l.value(QStringLiteral("COD_PROD")).toString().trimmed() +
                                                QStringLiteral(" - ") +
                                                l.value(QStringLiteral("DESCRICAO")).toString().trimmed());
        r.linhas.append(std::move(l));
        if (!progresso.avanca(++n, -1)) {
            // A stop clears the rows read so far and returns success with cancelada set.
            r.linhas.clear();
            r.cancelada = true;
            return r;
        }
    }
    r.variaveis = {{QStringLiteral("PERIODO"), textoPeriodo(s.dataInicial, s.dataFinal)},
                   {QStringLiteral("EMPRESA"), dm.DadosSisEmpresa.trimmed()}};
    return r;
}

Resultado<QStringList> placasVeiculos(TDM& dm) {
    DbfTable t(dm.tbVeiculo.fileName());
    t.setDirectory(caminhos::diretorioLocal(dm.DiretorioDados));
    t.setReadOnly(true);
    if (Sucesso ok = t.open(); !ok) return ok.falha();
    // The list starts with an empty string, ahead of the plates in table order; the table is
    // opened read-only in the directory caminhos::diretorioLocal gives for the data directory, and
    // a failed move ends the list with the plates read so far.
    QStringList placas{QString()};
    for (Sucesso ok = t.first(); ok && !t.eof(); ok = t.next())
        placas.append(t.text(QStringLiteral("PLACA")));
    return placas;
}

}  // namespace qx::relatorios
