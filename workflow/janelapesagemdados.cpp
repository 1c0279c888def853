/*
 * Reads and writes the weighing ticket window's data through the data module: a filtered,
 * date-scoped view over the ticket table, catalogue statements run through one helper, the next
 * ticket number from the key counter, the lot, the species list, the invoice check, cancelling or
 * deleting a ticket, and the names shown for codes. Catalogue statements are prepared by name on
 * the data module's connection. A failure to prepare or run one becomes a Falha naming the
 * statement, while a query with no rows gives an empty optional. Cancelling or deleting locks the
 * record first and releases all locks at the end.
 */
#include "workflow/janelapesagemdados.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <exception>

#include "data/dbftable.h"
#include "data/tdm.h"

namespace qx {

namespace {

// setScopeRaw in abre bounds by date prefixes only while this tag is the current order, so
// setOrder has to run before the scope is set.
const QString kTagData = QStringLiteral("PEDATPES");

// Gives the same digit order as the date part of the tag key, so the scope bounds sort like the
// keys they limit.
QString dtos(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

// Runs a catalogue statement with one parameter; the first column of the first row, or nullopt.
Resultado<std::optional<QVariant>> primeiraColuna(TDM& dm, const char* comando, const QString& parametro,
                                                  const QVariant& valor, int coluna = 0) {
    QSqlQuery q(dm.AdsConnection1());
    if (!dm.preparaComando(q, comando)) return Falha::em(QLatin1String(comando), q.lastError().text());
    // An empty parameter name skips binding, for statements with no placeholder such as the
    // next-ticket and last-lot ones.
    if (!parametro.isEmpty()) q.bindValue(QLatin1Char(':') + parametro, valor);
    if (!q.exec()) return Falha::em(QLatin1String(comando), q.lastError().text());
    // No row is a success holding an empty optional, so callers can tell "none found" apart from
    // an error.
    if (!q.next()) return std::optional<QVariant>();
    return std::optional<QVariant>(q.value(coluna));
}

}  // namespace

// ---- The ticket view ------------------------------------------------------------------------------------

Sucesso VistaPesagem::abre(const QDate& hoje) {
    // Filtering is switched off before the first open and turned back on only after the order and
    // filter text are set.
    if (!m_tabela.isOpen()) {
        if (auto r = m_tabela.setFiltered(false); !r) return r;
        if (auto r = m_tabela.open(); !r) return r;
    }
    if (auto r = m_tabela.setOrder(kTagData); !r) return r;
    // Hides the tickets that excluiPesagem marked as cancelled.
    m_tabela.setFilterText(QStringLiteral("STATUS <> 'C'"));
    if (auto r = m_tabela.setFiltered(true); !r) return r;
    // The scope runs from 30 days before today up to today, both given as key prefixes.
    try {
        // The key is DTOS(DATA)+CODIGO: the dates are prefixes of it.
        m_tabela.engine()->setScopeRaw(dtos(hoje.addDays(-30)).toStdString(), dtos(hoje).toStdString());
    } catch (const std::exception& e) {
        // Exceptions from the engine become a Falha naming the table file.
        return Falha::em(m_tabela.fileName(), QString::fromUtf8(e.what()));
    }
    // The view starts on the newest ticket inside the scope.
    return m_tabela.last();
}

bool VistaPesagem::aberta() const { return m_tabela.isOpen(); }

void VistaPesagem::fecha() { m_tabela.close(); }

// Record number 0 counts as no row.
bool VistaPesagem::temLinha() const { return m_tabela.isOpen() && !m_tabela.eof() && m_tabela.recNo() > 0; }

bool VistaPesagem::vazio(bool paraFrente) {
    // Looks one row ahead (or back) and returns to the row it left.
    const uint32_t antes = m_tabela.recNo();
    (void)(paraFrente ? m_tabela.next() : m_tabela.prior());
    // Past the end (or the start) means there is no row on that side. The step back below then
    // lands on the last (or first) row, which may differ from the row we started on.
    const bool fora = paraFrente ? m_tabela.eof() : m_tabela.bof();
    if (fora) {
        (void)(paraFrente ? m_tabela.last() : m_tabela.first());
    } else {
        (void)(paraFrente ? m_tabela.prior() : m_tabela.next());
    }
    // If the step back did not land on the starting record, goTo returns to it exactly, so the
    // operator's row never changes.
    if (m_tabela.recNo() != antes && antes > 0) (void)m_tabela.engine()->goTo(antes);
    return fora;
}

PosicaoVista VistaPesagem::posicao() {
    PosicaoVista p;
    p.temLinha = temLinha();
    if (!p.temLinha) return p;
    // inicio is true when no row comes before the current one, and fim when none comes after. A
    // single row sets both.
    p.inicio = vazio(false);
    p.fim = vazio(true);
    return p;
}

void VistaPesagem::primeiro() { (void)m_tabela.first(); }
void VistaPesagem::ultimo() { (void)m_tabela.last(); }

void VistaPesagem::proximo() {
    (void)m_tabela.next();
    // Stepping past the end stays on the last row instead of leaving the view at eof.
    if (m_tabela.eof()) (void)m_tabela.last();
}

void VistaPesagem::anterior() {
    (void)m_tabela.prior();
    if (m_tabela.bof()) (void)m_tabela.first();
}

Pesagem VistaPesagem::atual() {
    // Texts with the OEM translation, as the ERP writes them.
    m_tabela.setTextCodePage(xbase::CodePage::Cp850);
    Pesagem p = lePesagem(m_tabela);
    m_tabela.setTextCodePage(std::nullopt);
    return p;
}

// ---- Numbers, lot, species, invoices
// -----------------------------------------------------------------------

Resultado<QString> proximoTicket(TDM& dm) {
    auto valor = primeiraColuna(dm, "pesagem.proximoTicket", {}, {});
    if (!valor) return valor.falha();
    // An empty table gives 0. For example, a highest stored ticket of "000123" gives 123, and 124
    // is passed to the counter call.
    const int maior = valor->has_value() ? (*valor)->toString().trimmed().toInt() : 0;
    // Every number handed out is above the stored ones and is spent even when its ticket is cancelled.
    const QString n = dm.incrementaSICHAVES(QStringLiteral("U_PESAG"), true, 6, 999999, maior + 1);
    const int numero = n.toInt();
    // A non-numeric or zero answer from the counter is a failure. Otherwise the number is
    // zero-padded to six digits, so 124 becomes "000124".
    if (numero <= 0)
        return Falha::em(QStringLiteral("SICHAVES"), QStringLiteral("contador U_PESAG indisponível"));
    return QString::number(numero).rightJustified(6, QLatin1Char('0'));
}

Resultado<QString> loteAtual(TDM& dm, const QDate& hoje, bool controleLote) {
    // With lot control on, the statement looks up today's date in ISO form. With it off, the
    // statement takes no parameter.
    auto valor = controleLote ? primeiraColuna(dm, "pesagem.loteDoDia", QStringLiteral("DATA"),
                                               hoje.toString(Qt::ISODate))
                              : primeiraColuna(dm, "pesagem.ultimoLote", {}, {});
    if (!valor) return valor.falha();
    // A missing row and a null column both mean there is no lot, which gives an empty string.
    if (!valor->has_value() || (*valor)->isNull()) return QString();
    return (*valor)->toString().trimmed();
}

QList<LinhaEspecie> linhasEspecie(TDM& dm) {
    QList<LinhaEspecie> linhas;
    DbfTable& t = dm.ibdSespecie;
    const bool jaAberta = t.isOpen();
    // The table is opened here only when it is closed, and closed again only in that case. A table
    // that was already open stays open, with its cursor left at the end.
    if (!jaAberta && !t.open()) return linhas;
    t.setTextCodePage(xbase::CodePage::Cp850);
    for ((void)t.first(); !t.eof(); (void)t.next())
        linhas.append(
            {int(t.number(QStringLiteral("CODIGO_ESP"))), t.text(QStringLiteral("NOME_ESP")).trimmed()});
    t.setTextCodePage(std::nullopt);
    if (!jaAberta) t.close();
    return linhas;
}

Resultado<bool> temNotaFiscal(TDM& dm, const QString& ticket) {
    auto valor = primeiraColuna(dm, "pesagem.notaDoTicket", QStringLiteral("TICKET"), ticket);
    if (!valor) return valor.falha();
    // Any row means an invoice exists; its value is not read.
    return valor->has_value();
}

Sucesso excluiPesagem(DbfTable& t, bool cancela, const QString& carimbo) {
    // If the lock fails, the function returns before anything is changed or unlocked.
    if (auto r = t.lockRecord(); !r) return r;
    Sucesso r;
    if (cancela) {
        r = t.edit();
        if (r) r = t.setText(QStringLiteral("STATUS"), QStringLiteral("C"));
        if (r) r = t.setText(QStringLiteral("USUARIO"), carimbo);
        if (r) r = t.post();
        // Any failed step of the cancel path drops the pending edit.
        if (!r) (void)t.cancel();
    } else {
        r = t.deleteRecord();
    }
    // Commit happens only when every step succeeded. unlockAll runs on every path that got the
    // lock.
    if (r) r = t.commit();
    t.unlockAll();
    return r;
}

// ---- Names
// ----------------------------------------------------------------------------------------------------

QString NomesPesagemDm::primeiro(const char* comando, const QString& parametro, const QString& valor) {
    auto v = primeiraColuna(m_dm, comando, parametro, valor);
    // Errors and missing rows both give an empty text, so the window shows a blank instead of
    // failing.
    if (!v || !v->has_value()) return {};
    return (*v)->toString().trimmed();
}

QString NomesPesagemDm::nomeCliente(const QString& c) {
    return primeiro("pesagem.nomeCliente", QStringLiteral("CODIGO"), codigoCadastro(c));
}
QString NomesPesagemDm::nomeFornecedor(const QString& c) {
    return primeiro("pesagem.nomeFornecedor", QStringLiteral("CODIGO"), codigoCadastro(c));
}
QString NomesPesagemDm::nomeTransportadora(const QString& c) {
    return primeiro("pesagem.nomeTransportador", QStringLiteral("CODIGO"), c.trimmed());
}
QString NomesPesagemDm::pesoMaximoTransportadora(const QString& c) {
    const QString v = primeiro("pesagem.pesoBrutoTransportador", QStringLiteral("CODIGO"), c.trimmed());
    // An empty answer stays empty instead of being formatted as a weight.
    return v.isEmpty() ? QString() : textoPeso(v.toDouble());
}
QString NomesPesagemDm::descricaoProduto(const QString& c) {
    return primeiro("pesagem.descricaoProduto", QStringLiteral("CODIGO"), codigoItem(c, m_dm.TamItem));
}
QString NomesPesagemDm::descricaoSilo(int codigo) {
    QSqlQuery q(m_dm.AdsConnection1());
    if (!m_dm.preparaComando(q, "pesagem.descricaoSilo")) return {};
    q.bindValue(QStringLiteral(":SILO"), codigo);
    if (!q.exec() || !q.next()) return {};
    // Joins three columns. For example, values A, 1 and 2 give "A: SILO 1, BOX 2". Any failure
    // above returns empty.
    return q.value(0).toString().trimmed() + QStringLiteral(": SILO ") + q.value(1).toString().trimmed() +
           QStringLiteral(", BOX ") + q.value(2).toString().trimmed();
}

}  // namespace qx
