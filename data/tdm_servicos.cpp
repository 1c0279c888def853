// The data module's small services: table orders, the key counter, the user
// stamp, the digits filter, the recent-tickets view and the index checks.
#include <algorithm>
#include <cmath>

#include "data/caminhos.h"
#include "data/catalogotabelas.h"
#include "data/seams/clock.h"
#include "data/seams/operatordialogs.h"
#include "data/sql/statements.hpp"
#include "data/tdm.h"
#include "sqlbridge/bridge.hpp"

namespace qx {

bool TDM::preparaComando(QSqlQuery& query, const char* nome) {
    const sql::NamedStatement* st = sql::findStatement(nome);
    if (!st || !m_bridge || !m_bridge->refresh()) return false;
    return query.prepare(QString::fromUtf8(st->sql.data(), qsizetype(st->sql.size())));
}

// ---- Table orders ---------------------------------------------------------------

namespace {

void ordena(DbfTable& t, const QString& ordPesagem, const char* porNome, const char* porCodigo) {
    (void)t.setOrder(QLatin1String(ordPesagem == QLatin1String("A") ? porNome : porCodigo));
}

}  // namespace

void TDM::tbClienteAfterOpen(DbfTable& t) { ordena(t, OrdPesagem, "INDNOMCL", "INDCODCL"); }
void TDM::tbFornecedorAfterOpen(DbfTable& t) { ordena(t, OrdPesagem, "LFNOMFOR", "LFCODFOR"); }
void TDM::tbProdutoAfterOpen(DbfTable& t) { ordena(t, OrdPesagem, "SIDESCIT", "CODITEM"); }
void TDM::tbTransportadoraAfterOpen(DbfTable& t) { ordena(t, OrdPesagem, "SINOMTRA", "SICODTRA"); }
void TDM::tbVeiculoAfterInsert(DbfTable& t) { (void)t.setText(QStringLiteral("TIPO"), QStringLiteral("A")); }

// ---- Key counter ------------------------------------------------------------------

// One pass under an exclusive open; false when any step fails (the table is
// held by another station), with the table closed and shared again.
bool TDM::tentaIncrementar(const QString& campo, bool comoTexto, int largura, int teto, int piso,
                           int& resultado) {
    DbfTable& t = ibdChaves;
    t.close();
    t.setExclusive(true);
    bool ok = t.open() && t.first() && !t.eof();
    if (ok) {
        const double v = comoTexto ? t.text(campo).trimmed().toDouble() : t.number(campo);
        const double proximo = std::max(std::floor(v) + 1, double(piso));
        if (proximo > teto) {
            resultado = teto;
        } else {
            const QString texto = QString::number(qint64(proximo)).rightJustified(largura, QLatin1Char('0'));
            ok = t.edit() && (comoTexto ? t.setText(campo, texto) : t.setNumber(campo, proximo));
            if (ok) {
                resultado = comoTexto ? t.text(campo).trimmed().toInt() : int(t.number(campo));
                ok = t.post() && t.commit();
            }
            if (!ok) (void)t.cancel();
        }
    }
    t.close();
    t.setExclusive(false);
    return ok;
}

QString TDM::incrementaSICHAVES(const QString& campo, bool comoTexto, int largura, int teto, int piso) {
    int resultado = 0;
    // A successful pass ends the loop even when the ceiling is 0, which would
    // otherwise retry for ever without asking the operator.
    while (!tentaIncrementar(campo, comoTexto, largura, teto, piso, resultado)) {
        resultado = 0;
        const MsgButton b = m_dialogs.mensagemTempo(5, QStringLiteral("Arquivo em Uso Aguarde."),
                                                    QStringLiteral("Qxzunq7"), true);
        if (b == BtnCancel) break;
    }
    return QString::number(resultado);
}

// ---- User stamp and digits --------------------------------------------------------

QString TDM::carimboUsuario() const {
    const QDateTime agora = m_clock.now();
    return agora.toString(QStringLiteral("ddMM")) + m_usuario.left(3).rightJustified(3, QLatin1Char(' ')) +
           agora.toString(QStringLiteral("HHmm"));
}

QString TDM::SomenteDigitos(const QString& texto) {
    QString out;
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out += c;
    return out;
}

// ---- Recent tickets and indexes -----------------------------------------------------

void TDM::abrePesagemRecente() {
    if (tbPesagem.isOpen()) return;
    const QDate hoje = m_clock.now().date();
    // DTOS on both sides: the same selection as the dates in the process
    // format, without depending on how the engine reads a date text.
    (void)tbPesagem.setFiltered(false);
    tbPesagem.setFilterText(QStringLiteral("DTOS(DATA) >= '%1' and  DTOS(DATA) <= '%2' and STATUS <> 'C' ")
                                .arg(hoje.addDays(-30).toString(QStringLiteral("yyyyMMdd")),
                                     hoje.toString(QStringLiteral("yyyyMMdd"))));
    (void)tbPesagem.setFiltered(true);
    if (const Sucesso aberta = tbPesagem.open(); !aberta)
        m_dialogs.informacao(QStringLiteral("Erro Tabela de Pesagem: ") + aberta.erro());
}

bool TDM::procIndicesOk() {
    const QString dir =
        m_bridge ? QString::fromStdString(m_bridge->dataDir()) : caminhos::diretorioLocal(DiretorioDados);
    for (const char* nome : {"PECODPES", "PEDATPES", "PEPLAPES"}) {
        if (!caminhos::procuraArquivo(dir, QLatin1String(nome) + QStringLiteral(".cdx")).isEmpty()) continue;
        m_dialogs.informacao(
            QStringLiteral("Índice %1.CDX não existe! Contate o Suporte.").arg(QLatin1String(nome)));
        return false;
    }
    return true;
}

bool TDM::reconstroiIndices(const ProgressoIndices& progresso) {
    CatalogoTabelas catalogo(caminhos::diretorioLocal(DiretorioDados), TamItem, m_dialogs);
    const bool ok = catalogo.reconstroiIndices(Indice, tbPesagem, tbVeiculo, progresso);
    if (m_bridge) m_bridge->refresh();
    return ok;
}

}  // namespace qx
