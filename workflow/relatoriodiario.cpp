#include "workflow/relatoriodiario.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <QVariant>

#include "data/tdm.h"
#include "workflow/relatorios.h"

namespace qx {

namespace {

QString iso(const QString& digitada) {
    const DataDigitada d = leData(digitada);
    return d.estado == DataDigitada::Valida ? d.data.toString(Qt::ISODate) : QString();
}

using relatorios::executa;
using Valores = QHash<QString, QVariant>;

// The statement's parameters: the selection's period (ISO dates) and the others given.
template <class Selecao>
Valores parametros(const Selecao& s, Valores outros) {
    outros.insert(QStringLiteral("DATAINI"), iso(s.dataIni));
    outros.insert(QStringLiteral("DATAFIM"), iso(s.dataFim));
    return outros;
}

QString txt(const QSqlQuery& q, int i) { return q.value(i).toString().trimmed(); }
QDate data(const QSqlQuery& q, int i) { return QDate::fromString(q.value(i).toString(), Qt::ISODate); }

}  // namespace

QString recusaPeriodo(const QString& inicio, const QString& fim) {
    const auto p = relatorios::periodoDigitado(inicio, fim);
    return p ? QString() : p.erro();
}

// ---- Movement by date -----------------------------------------------------------

QString recusaMovData(const SelecaoMovData& s) { return recusaPeriodo(s.dataIni, s.dataFim); }

Resultado<QList<LinhaMovData>> leMovData(TDM& dm, const SelecaoMovData& s) {
    const QString placa = s.placa.trimmed().toUpper();
    const auto st = sql::montaMovData(s.porPlaca, s.filtro, s.toneladas, !placa.isEmpty());
    QSqlQuery q(dm.AdsConnection1());
    const auto ok = executa(dm, q, st, parametros(s, {{QStringLiteral("PLACA"), placa}}));
    if (!ok) return ok.falha();
    QList<LinhaMovData> linhas;
    const int base = s.porPlaca ? 1 : 0;
    while (q.next()) {
        LinhaMovData l;
        if (s.porPlaca) l.placa = txt(q, 0);
        l.data = data(q, base);
        l.peso = q.value(base + 1).toDouble();
        linhas.append(l);
    }
    return linhas;
}

// ---- Daily movements --------------------------------------------------------------

QString nomeParte(sql::TipoMovimento tipo) {
    return tipo == sql::TipoMovimento::Entrada ? QStringLiteral("Fornecedor") : QStringLiteral("Cliente");
}

QString recusaMovimentacoes(const SelecaoMovimentacoes& s) { return recusaPeriodo(s.dataIni, s.dataFim); }

Resultado<QList<LinhaMovimentacao>> leMovimentacoes(TDM& dm, const SelecaoMovimentacoes& s) {
    const bool faixa = !s.parteIni.trimmed().isEmpty();
    const auto st = sql::montaMovimentacoes(s.tipo, faixa);
    QSqlQuery q(dm.AdsConnection1());
    // An empty end with a start given is an empty range, as the window always had it.
    const auto ok =
        executa(dm, q, st,
                parametros(s, {{QStringLiteral("PARTEINI"), relatorios::fimDeFaixa(s.parteIni)},
                               {QStringLiteral("PARTEFIM"), relatorios::fimDeFaixa(s.parteFim)}}));
    if (!ok) return ok.falha();
    QList<LinhaMovimentacao> linhas;
    while (q.next()) {
        LinhaMovimentacao l;
        l.codigo = txt(q, 0);
        l.nome = txt(q, 1);
        l.codItem = txt(q, 2);
        l.descricao = txt(q, 3);
        l.peso = q.value(4).toDouble();
        l.data = data(q, 5);
        l.placa = txt(q, 6);
        linhas.append(l);
    }
    return linhas;
}

// ---- Client per silo --------------------------------------------------------------

namespace {
bool comPeriodo(const SelecaoClienteSilo& s) {
    return !s.dataIni.trimmed().isEmpty() && !s.dataFim.trimmed().isEmpty();
}
}  // namespace

QString recusaClienteSilo(const SelecaoClienteSilo& s) {
    const bool cliente = !s.cliente.trimmed().isEmpty(), silo = !s.silo.trimmed().isEmpty();
    if (!comPeriodo(s) && !cliente && !silo) return msgrel::kFiltro;
    if (comPeriodo(s)) {
        const QString p = recusaPeriodo(s.dataIni, s.dataFim);
        if (!p.isEmpty()) return p;
    }
    bool ok = true;
    if (cliente) (void)s.cliente.trimmed().toInt(&ok);
    if (!ok) return QStringLiteral("'%1' não é um número inteiro válido.").arg(s.cliente.trimmed());
    if (silo) (void)s.silo.trimmed().toInt(&ok);
    if (!ok) return QStringLiteral("'%1' não é um número inteiro válido.").arg(s.silo.trimmed());
    return {};
}

QString periodoClienteSilo(const SelecaoClienteSilo& s) {
    return comPeriodo(s) ? QStringLiteral("Período : ") + s.dataIni.trimmed() + QStringLiteral(" a ") +
                               s.dataFim.trimmed()
                         : QString();
}

Resultado<QList<LinhaClienteSilo>> leClienteSilo(TDM& dm, const SelecaoClienteSilo& s) {
    const bool cliente = !s.cliente.trimmed().isEmpty(), silo = !s.silo.trimmed().isEmpty();
    const auto st = sql::montaClienteSilo(s.agrupa, comPeriodo(s), cliente, silo);
    QSqlQuery q(dm.AdsConnection1());
    const auto ok = executa(dm, q, st,
                            parametros(s, {{QStringLiteral("CLIENTE"), s.cliente.trimmed().toInt()},
                                           {QStringLiteral("SILO"), s.silo.trimmed().toInt()}}));
    if (!ok) return ok.falha();
    QList<LinhaClienteSilo> linhas;
    while (q.next()) {
        LinhaClienteSilo l;
        l.codPesagem = txt(q, 0);
        l.tara = q.value(1).toDouble();
        l.bruto = q.value(2).toDouble();
        l.liquido = q.value(3).toDouble();
        l.noSilo = q.value(4).toInt();
        l.placa = txt(q, 5);
        l.tipoPesagem = txt(q, 6);
        l.data = data(q, 7);
        l.codForno = q.value(8).toInt();
        l.nomeForno = txt(q, 9);
        l.descSilo = txt(q, 10);
        l.especie = q.value(11).toString();
        l.qtdEspecie = txt(q, 12);
        l.cliente = txt(q, 13);
        l.produto = txt(q, 14);
        l.transportadora = txt(q, 15);
        l.cidade = txt(q, 16);
        l.empresa = txt(q, 17);
        linhas.append(l);
    }
    return linhas;
}

// ---- Ticket listing ---------------------------------------------------------------

QString recusaListagem(const SelecaoListagem& s) {
    const bool datas =
        leData(s.dataIni).estado == DataDigitada::Valida && leData(s.dataFim).estado == DataDigitada::Valida;
    return datas ? QString() : msgrel::kDataInvalida;
}

QString tempoPermanencia(const QString& horaIni, const QString& horaFim) {
    const QString i = horaIni.trimmed(), f = horaFim.trimmed();
    if (i.size() != 8 || f.size() != 8) return {};
    const QTime ti = QTime::fromString(i, QStringLiteral("HH:mm:ss")),
                tf = QTime::fromString(f, QStringLiteral("HH:mm:ss"));
    if (!ti.isValid() || !tf.isValid()) return {};
    int segundos = ti.secsTo(tf);
    if (segundos < 0) segundos += 24 * 3600;
    return QTime(0, 0).addSecs(segundos).toString(QStringLiteral("HH:mm:ss"));
}

Resultado<QList<LinhaListagem>> leListagem(TDM& dm, const SelecaoListagem& s) {
    const QString placa = s.placa.trimmed();
    const auto st = sql::montaTicketsPeriodo(!placa.isEmpty());
    QSqlQuery q(dm.AdsConnection1());
    const auto ok = executa(dm, q, st, parametros(s, {{QStringLiteral("PLACA"), placa}}));
    if (!ok) return ok.falha();
    QList<LinhaListagem> linhas;
    while (q.next()) {
        LinhaListagem l;
        l.codigo = txt(q, 0);
        l.data = data(q, 1);
        l.codCli = q.value(2).toString();
        l.nomeCli = txt(q, 3);
        l.toneladas = q.value(4).toDouble();
        l.horaIni = txt(q, 5);
        l.horaFim = txt(q, 6);
        l.placa = txt(q, 7);
        l.tempo = tempoPermanencia(l.horaIni, l.horaFim);
        linhas.append(l);
    }
    return linhas;
}

}  // namespace qx
