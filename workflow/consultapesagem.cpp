/*
 * Turns the ticket search request (filter, value, date editors) into a validated criterion,
 * applies it to the weighings table as an index order, a scope and filters, and reads the grid
 * backwards one page at a time. criterioPesquisa normalises the value and checks the period;
 * aplicaPesquisa asks selecao which tag, scope and filters fit the criterion and then moves to the
 * last record in scope. linhasConsulta reads up to `quantos` rows from the end, or from just
 * before a given record, and restores the position it found. ticketTemNotaOuTitulo runs the
 * prepared command "consulta.notaOuTitulo" and reports whether it returns any row.
 */
#include "workflow/consultapesagem.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <exception>

#include "data/dbftable.h"
#include "data/tdm.h"

namespace qx {

namespace {

// Each trailing comment gives the tag's key expression; the scope strings built in selecao must
// follow those layouts.
const QString kTagCodigo = QStringLiteral("PECODPES");  // CODIGO
const QString kTagData = QStringLiteral("PEDATPES");    // DTOS(DATA)+CODIGO
const QString kTagPlaca = QStringLiteral("PEPLAPES");   // PLACA+CODIGO+DTOS(DATA)
constexpr int kLarguraPlaca = 8;                        // PLACA:C8

QString dtos(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

// An editor holding only its mask separators has no digit and counts as empty, which leaves the
// search without a period.
bool temTexto(const QString& data) {
    for (QChar c : data)
        if (c.isDigit()) return true;
    return false;
}

// A date editor's text; nullopt when the date is impossible.
std::optional<QDate> leData(const QString& texto) {
    // Parsing is strict dd/MM/yyyy, so a 31st of February or a partly typed date gives nullopt.
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) return std::nullopt;
    return d;
}

QString normaliza(FiltroPesquisa f, const QString& valor) {
    switch (f) {
        case FiltroPesquisa::Placa:
            return valor.trimmed().toUpper();
        case FiltroPesquisa::Cliente:
        case FiltroPesquisa::Fornecedor:
            // Codes are blank-padded to five as the key holds them, so "12" becomes "   12"; a
            // ticket is zero-padded to six, so "42" becomes "000042".
            return valor.trimmed().rightJustified(5, QLatin1Char(' '));
        case FiltroPesquisa::Motorista:
            return valor;
        case FiltroPesquisa::Ticket:
            return valor.trimmed().rightJustified(6, QLatin1Char('0'));
    }
    return valor;
}

// The tag, its range and the bound comparisons of a criterion.
struct Selecao {
    QString tag;
    std::optional<std::string> topo, base;
    QString filtro;  // made from validated dates only
    QList<std::pair<QString, QString>> iguais;
};

Selecao selecao(const CriterioPesquisa& c) {
    Selecao s;
    // A ticket search scopes the code tag to exactly the six-digit code and never takes a period.
    if (c.comValor && c.filtro == FiltroPesquisa::Ticket) {
        s.tag = kTagCodigo;
        s.topo = s.base = c.valor.toStdString();
        return s;
    }
    if (c.comValor && c.filtro == FiltroPesquisa::Placa) {
        s.tag = kTagPlaca;
        // The plate as the key holds it (blank-padded), so that "ABC-123" does not find "ABC-1234".
        s.topo = s.base = c.valor.leftJustified(kLarguraPlaca, QLatin1Char(' '), true).toStdString();
        // The plate tag's key puts the date after the code, so the period becomes a filter
        // expression rather than part of the scope.
        if (c.comPeriodo)
            s.filtro =
                QStringLiteral("DTOS(DATA) >= '%1' .AND. DTOS(DATA) <= '%2'").arg(dtos(c.ini), dtos(c.fim));
        return s;
    }
    // Every other case uses the date tag: a period scopes it from the first to the last yyyyMMdd
    // date, and without one the whole table is in scope.
    s.tag = kTagData;
    if (c.comPeriodo) {
        s.topo = dtos(c.ini).toStdString();
        s.base = dtos(c.fim).toStdString();
    }
    if (c.comValor) {
        // Indexed by int(c.filtro), so this array must keep the order of FiltroPesquisa's values.
        static const char* const campos[] = {"PLACA", "COD_CLI", "COD_FOR", "NMOTORISTA", "CODIGO"};
        s.iguais.push_back({QLatin1String(campos[int(c.filtro)]), c.valor});
    }
    return s;
}

}  // namespace

const QStringList& itensFiltroPesquisa() {
    static const QStringList itens{QStringLiteral("Placa"), QStringLiteral("Cód. Cliente"),
                                   QStringLiteral("Cód. Fornecedor"), QStringLiteral("Motorista"),
                                   QStringLiteral("Nº do Ticket")};
    return itens;
}

QString mascaraPesquisa(FiltroPesquisa f) {
    switch (f) {
        case FiltroPesquisa::Placa:
            return QStringLiteral("[A-Za-z]{3}-\\d{4}");
        case FiltroPesquisa::Cliente:
        case FiltroPesquisa::Fornecedor:
            return QStringLiteral("\\d{1,5}");
        case FiltroPesquisa::Motorista:
            // Letters (accented ones too, as names are written) and blanks.
            return QStringLiteral("[\\p{L} ]*");
        case FiltroPesquisa::Ticket:
            return QStringLiteral("\\d{1,6}");
    }
    return {};
}

bool valorAceito(FiltroPesquisa f, const QString& valor) {
    const QRegularExpression re(QRegularExpression::anchoredPattern(mascaraPesquisa(f)));
    return re.match(valor).hasMatch();
}

Resultado<CriterioPesquisa> criterioPesquisa(const PedidoPesquisa& p) {
    CriterioPesquisa c;
    c.filtro = p.filtro;
    c.comValor = !p.valor.isEmpty();
    c.valor = normaliza(p.filtro, p.valor);
    const bool porTicket = c.comValor && c.filtro == FiltroPesquisa::Ticket;
    // A period is taken only when both editors hold digits; one empty editor gives no period and
    // no error.
    if (!porTicket && temTexto(p.dataIni) && temTexto(p.dataFim)) {
        const auto ini = leData(p.dataIni);
        if (!ini) return Falha(kMsgDataInicialInvalida);
        const auto fim = leData(p.dataFim);
        if (!fim) return Falha(kMsgDataFinalInvalida);
        if (*ini > *fim) return Falha(kMsgPeriodoInvertido);
        c.comPeriodo = true;
        c.ini = *ini;
        c.fim = *fim;
    }
    return c;
}

Sucesso aplicaPesquisa(DbfTable& t, const CriterioPesquisa& c) {
    const Selecao s = selecao(c);
    // Filtering is switched off before opening and reordering, and on again only after the new
    // filter text and values are set.
    if (auto r = t.setFiltered(false); !r) return r;
    if (!t.isOpen())
        if (auto r = t.open(); !r) return r;
    if (auto r = t.setOrder(s.tag); !r) return r;
    t.setFilterText(s.filtro);
    t.setFilterValues(s.iguais, xbase::CodePage::Cp850);  // ticket texts are written as the ERP's OEM text
    if (auto r = t.setFiltered(true); !r) return r;
    try {
        // The engine reports scope errors by throwing; they come back as a failure naming the
        // table file.
        t.engine()->setScopeRaw(s.topo, s.base);
    } catch (const std::exception& e) {
        return Falha::em(t.fileName(), QString::fromUtf8(e.what()));
    }
    // Ending on the last record in scope lets the grid, read backwards, start at the newest
    // ticket.
    return t.last();
}

// ---- The grid
// ------------------------------------------------------------------------------------------------------------

const QStringList& titulosConsulta() {
    static const QStringList t{
        QStringLiteral("Nº Ticket"),     QStringLiteral("Data"),      QStringLiteral("Hora"),
        QStringLiteral("Placa"),         QStringLiteral("Motorista"), QStringLiteral("Cliente/Destino"),
        QStringLiteral("Forn/Destino"),  QStringLiteral("Produto"),   QStringLiteral("Carga"),
        QStringLiteral("Status"),        QStringLiteral("Pesagem"),   QStringLiteral("Tara"),
        QStringLiteral("P.Bruto"),       QStringLiteral("P.Liquido"), QStringLiteral("Impresso"),
        QStringLiteral("Transportador"), QStringLiteral("Qtde")};
    return t;
}

const QStringList& camposConsulta() {
    static const QStringList c{
        QStringLiteral("CODIGO"),     QStringLiteral("DATA"),       QStringLiteral("HORAFIM"),
        QStringLiteral("PLACA"),      QStringLiteral("NMOTORISTA"), QStringLiteral("COD_CLI"),
        QStringLiteral("COD_FOR"),    QStringLiteral("COD_PROD"),   QStringLiteral("TIPCARGA"),
        QStringLiteral("STATUS"),     QStringLiteral("TIPPESAGEM"), QStringLiteral("TARA"),
        QStringLiteral("PESO_BRUTO"), QStringLiteral("PESO_LIQUI"), QStringLiteral("IMPRESSAO"),
        QStringLiteral("TRANSP"),     QStringLiteral("QTD_ESPECI")};
    return c;
}

namespace {

QStringList valoresLinha(DbfTable& t) {
    QStringList v;
    for (const QString& campo : camposConsulta()) {
        if (campo == QLatin1String("DATA")) {
            v << t.date(campo).toString(QStringLiteral("dd/MM/yyyy"));
        } else {
            v << t.text(campo).trimmed();
        }
    }
    return v;
}

}  // namespace

QList<LinhaConsulta> linhasConsulta(DbfTable& t, uint32_t antesDe, int quantos) {
    QList<LinhaConsulta> linhas;
    if (!t.isOpen() || quantos <= 0) return linhas;
    // The current row is remembered so that filling the grid does not move the table for its other
    // users.
    const bool tinhaLinha = !t.eof() && t.recNo() > 0;
    const uint32_t atual = t.recNo();
    // Texts are read as Cp850 only while rows are built, and the default is restored afterwards.
    t.setTextCodePage(xbase::CodePage::Cp850);
    bool ok = false;
    // With antesDe 0 the page starts at the last record; otherwise it starts one record before
    // antesDe, which continues after the previous page's oldest row.
    if (antesDe == 0) {
        ok = bool(t.last()) && !t.eof() && t.recNo() > 0;
    } else if (posicionaConsulta(t, antesDe)) {
        ok = bool(t.prior()) && !t.bof();
    }
    while (ok && linhas.size() < quantos) {
        linhas.push_back({t.recNo(), valoresLinha(t)});
        ok = bool(t.prior()) && !t.bof();
    }
    t.setTextCodePage(std::nullopt);
    // The position is restored only when there was a row before reading.
    if (tinhaLinha) (void)posicionaConsulta(t, atual);
    return linhas;
}

bool posicionaConsulta(DbfTable& t, uint32_t registro) {
    if (!t.isOpen() || registro == 0) return false;
    try {
        // The move counts only when it lands exactly on the requested record; an engine exception
        // gives false.
        return t.engine()->goTo(registro) && t.recNo() == registro;
    } catch (const std::exception&) {
        return false;
    }
}

Resultado<bool> ticketTemNotaOuTitulo(TDM& dm, const QString& ticket) {
    QSqlQuery q(dm.AdsConnection1());
    const QString onde = QStringLiteral("SINF/SIRBMOV");
    if (!dm.preparaComando(q, "consulta.notaOuTitulo")) return Falha::em(onde, q.lastError().text());
    q.bindValue(QStringLiteral(":TICKET"), ticket);
    if (!q.exec()) return Falha::em(onde, q.lastError().text());
    return q.next();
}

}  // namespace qx
