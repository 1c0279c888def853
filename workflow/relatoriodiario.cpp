#include "workflow/relatoriodiario.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <QVariant>
#include <utility>
#include <vector>

#include "data/tdm.h"
#include "sqlbridge/bridge.hpp"

namespace qx {

namespace {

using Parametros = std::vector<std::pair<std::string, QVariant>>;

// Prepares a built statement on the data module's connection and binds its parameters by name; a failure
// names the table the report reads.
Resultado<void> executa(TDM& dm, QSqlQuery& q, const sql::BuiltStatement& st, const Parametros& valores,
                        const QString& tabela) {
    if (!dm.bridge() || !dm.bridge()->refresh())
        return Falha::em(tabela, QStringLiteral("a conexão com os dados não está aberta"));
    q.setForwardOnly(true);
    if (!q.prepare(QString::fromStdString(st.sql))) return Falha::em(tabela, q.lastError().text());
    for (const std::string& nome : st.params) {
        QVariant v;
        for (const auto& [n, valor] : valores)
            if (n == nome) v = valor;
        q.bindValue(QLatin1Char(':') + QString::fromStdString(nome), v);
    }
    if (!q.exec()) return Falha::em(tabela, q.lastError().text());
    return {};
}

QString iso(const QString& digitada) {
    const auto d = dataDigitada(digitada);
    return d ? d->toString(Qt::ISODate) : QString();
}

QString codigo5(const QString& c) {
    return c.trimmed().isEmpty() ? QString() : c.trimmed().rightJustified(5);
}

QString txt(const QSqlQuery& q, int i) { return q.value(i).toString().trimmed(); }
QDate data(const QSqlQuery& q, int i) { return QDate::fromString(q.value(i).toString(), Qt::ISODate); }

}  // namespace

std::optional<QDate> dataDigitada(const QString& texto) {
    const QString t = texto.trimmed();
    const QStringList partes = t.split(QLatin1Char('/'));
    if (partes.size() != 3) return std::nullopt;
    bool okD = false, okM = false, okA = false;
    const int d = partes[0].toInt(&okD), m = partes[1].toInt(&okM);
    int a = partes[2].toInt(&okA);
    if (!okD || !okM || !okA || (partes[2].size() != 2 && partes[2].size() != 4)) return std::nullopt;
    if (partes[2].size() == 2) a += a < 50 ? 2000 : 1900;
    const QDate data(a, m, d);
    if (!data.isValid()) return std::nullopt;
    return data;
}

QString recusaPeriodo(const QString& inicio, const QString& fim, const QString& msgInvertido) {
    const auto i = dataDigitada(inicio), f = dataDigitada(fim);
    if (!i || !f) return msgrel::kDataInvalida;
    if (*i > *f) return msgInvertido;
    return {};
}

// ---- Movement by date -----------------------------------------------------------

QString recusaMovData(const SelecaoMovData& s) {
    return recusaPeriodo(s.dataIni, s.dataFim, msgrel::kFinalMenor);
}

Resultado<QList<LinhaMovData>> leMovData(TDM& dm, const SelecaoMovData& s) {
    const QString placa = s.placa.trimmed().toUpper();
    const auto st = sql::montaMovData(s.porPlaca, s.filtro, s.toneladas, !placa.isEmpty());
    QSqlQuery q(dm.AdsConnection1());
    const auto ok =
        executa(dm, q, st, {{"DATAINI", iso(s.dataIni)}, {"DATAFIM", iso(s.dataFim)}, {"PLACA", placa}},
                QStringLiteral("PESAGEM"));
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

QString recusaMovimentacoes(const SelecaoMovimentacoes& s) {
    return recusaPeriodo(s.dataIni, s.dataFim, msgrel::kFinalMenor);
}

Resultado<QList<LinhaMovimentacao>> leMovimentacoes(TDM& dm, const SelecaoMovimentacoes& s) {
    const bool faixa = !s.parteIni.trimmed().isEmpty();
    const auto st = sql::montaMovimentacoes(s.tipo, faixa);
    QSqlQuery q(dm.AdsConnection1());
    // An empty end with a start given is an empty range, as the window always had it.
    const auto ok = executa(dm, q, st,
                            {{"DATAINI", iso(s.dataIni)},
                             {"DATAFIM", iso(s.dataFim)},
                             {"PARTEINI", codigo5(s.parteIni)},
                             {"PARTEFIM", codigo5(s.parteFim)}},
                            QStringLiteral("PESAGEM"));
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
        const QString p = recusaPeriodo(s.dataIni, s.dataFim, msgrel::kFinalMenor);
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
                            {{"DATAINI", iso(s.dataIni)},
                             {"DATAFIM", iso(s.dataFim)},
                             {"CLIENTE", s.cliente.trimmed().toInt()},
                             {"SILO", s.silo.trimmed().toInt()}},
                            QStringLiteral("PESAGEM"));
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
    return dataDigitada(s.dataIni) && dataDigitada(s.dataFim) ? QString() : msgrel::kDataInvalida;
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
    const auto ok =
        executa(dm, q, st, {{"DATAINI", iso(s.dataIni)}, {"DATAFIM", iso(s.dataFim)}, {"PLACA", placa}},
                QStringLiteral("PESAGEM"));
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
