/*
 * Keeps a ticket's receivable title in the receiving table. inclui appends one under a fresh
 * number, while altera, exclui and mostra first call localiza, which leaves the table on the title
 * whose NUMERO_DOC is the ticket and whose TIPO_REG is kTipoReg. escreve fills every field for
 * both append and edit, and the steps are chained so that the first failure cancels the record.
 */
#include "workflow/receber.h"

#include <climits>

#include "data/tdm.h"

namespace qx {

namespace {
// The record type this code writes and the only one localiza accepts.
constexpr int kTipoReg = 26;
}

Resultado<bool> ReceberTicket::localiza(const QString& ticket) {
    DbfTable& t = m_dm.ibdReceber;
    if (auto r = t.open(); !r) return r.falha();
    const QString alvo = ticket.trimmed();
    // Through the ERP's tag on NUMERO_DOC when the table has it; a scan otherwise.
    const bool porTag = bool(t.setOrder(QStringLiteral("SIRBNUM")));
    // With the tag, the seek lands on the first record of the number and records of one number
    // follow in index order, so the first different number ends the search.
    if (porTag) {
        auto achou = t.seek(alvo);
        if (!achou) return achou;
        if (!*achou) return false;
    } else if (auto r = t.first(); !r) {
        return r.falha();
    }
    // Without the tag every record is read, and records of other numbers or other record types are
    // skipped.
    for (; !t.eof(); (void)t.next()) {
        const QString doc = t.text(QStringLiteral("NUMERO_DOC")).trimmed();
        if (doc != alvo) {
            if (porTag) return false;
            continue;
        }
        // A match returns with the table on that record, which the callers then read, edit or
        // delete.
        if (int(t.number(QStringLiteral("TIPO_REG"))) == kTipoReg) return true;
    }
    return false;
}

Resultado<QString> ReceberTicket::novoNumero() {
    // incrementaSICHAVES gives 0 when the operator gave up waiting for a key table held by another station.
    const QString n = m_dm.incrementaSICHAVES(QStringLiteral("U_RECEB"), false, 6, INT_MAX);
    // Padded to six digits, so "42" gives "000042".
    if (n.toInt() > 0) return n.rightJustified(6, QLatin1Char('0'));
    return Falha::em(m_dm.ibdChaves.fileName(),
                     QStringLiteral("tabela de chaves em uso; número do título a receber não obtido"));
}

Sucesso ReceberTicket::escreve(const TituloReceber& r) {
    DbfTable& t = m_dm.ibdReceber;
    auto largura = [&](const char* campo, const QString& v) {
        // Cuts a value to the field's width: "00000" written into a three-wide field becomes
        // "000".
        return v.left(t.fieldWidth(QLatin1String(campo)));
    };
    const std::pair<const char*, QString> textos[] = {
        {"CODIGO_RB", r.codigo},
        {"COD_CLI", r.cliente},
        {"NUMERO_DOC", r.ticket.trimmed()},
        {"USUARIO", r.usuario},
        {"COD_DOC", r.codDoc},
        {"COD_TDC", largura("COD_TDC", QStringLiteral("00000"))},
        {"COD_CCUSTO", largura("COD_CCUSTO", QStringLiteral("00000"))},
        {"SITUAC_RB", QStringLiteral("P")}};
    for (const auto& [campo, valor] : textos)
        if (auto s = t.setText(QLatin1String(campo), valor); !s) return s;
    // NO_REG holds the ticket number as a number: " 000123" gives 123, and text that is not a
    // number gives 0.
    const std::pair<const char*, double> numeros[] = {
        {"VALOR", r.valor},     {"VR_TITULO", r.valor}, {"NO_PARCELA", 1},
        {"VR_JUROS", 0},        {"VR_DESC", 0},         {"VR_DEVO", 0},
        {"VR_MULTA", 0},        {"VR_TXBOL", 0},        {"VR_IRRF", 0},
        {"TIPO_REG", kTipoReg}, {"COD_HIST", 0},        {"REG_BAN", 0},
        {"CX_INTEGRA", 0},      {"REG_LAN", 0},         {"NO_REG", r.ticket.trimmed().toDouble()}};
    for (const auto& [campo, valor] : numeros)
        if (auto s = t.setNumber(QLatin1String(campo), valor); !s) return s;
    for (const char* campo : {"DT_EMISSAO", "DTBASE_RB"})
        if (auto s = t.setDate(QLatin1String(campo), r.emissao); !s) return s;
    return t.setDate(QStringLiteral("DT_VENC"), r.vencimento);
}

Sucesso ReceberTicket::inclui(TituloReceber& r) {
    DbfTable& t = m_dm.ibdReceber;
    if (auto s = t.open(); !s) return s;
    auto numero = novoNumero();
    // The number is drawn before append, so a refused key leaves no blank record; it is stored in
    // r so the caller gets it.
    if (!numero) return numero.falha();
    r.codigo = *numero;
    Sucesso s = t.append();
    if (s) s = escreve(r);
    if (s) s = t.post();
    if (!s) (void)t.cancel();
    return s;
}

Resultado<bool> ReceberTicket::altera(const TituloReceber& r) {
    auto achou = localiza(r.ticket);
    if (!achou || !*achou) return achou;
    DbfTable& t = m_dm.ibdReceber;
    TituloReceber mantido = r;
    // The existing CODIGO_RB is kept, whatever code r carries.
    mantido.codigo = t.text(QStringLiteral("CODIGO_RB")).trimmed();
    Sucesso s = t.edit();
    if (s) s = escreve(mantido);
    if (s) s = t.post();
    if (!s) {
        (void)t.cancel();
        return s.falha();
    }
    return true;
}

Resultado<bool> ReceberTicket::exclui(const QString& ticket) {
    auto achou = localiza(ticket);
    if (!achou || !*achou) return achou;
    if (auto s = m_dm.ibdReceber.deleteRecord(); !s) return s.falha();
    return true;
}

TituloMostrado ReceberTicket::mostra(const QString& ticket) {
    TituloMostrado m;
    auto achou = localiza(ticket);
    // A failed search looks the same as a miss: encontrado stays false.
    if (!achou || !*achou) return m;
    DbfTable& t = m_dm.ibdReceber;
    m.encontrado = true;
    m.codDoc = t.text(QStringLiteral("COD_DOC")).trimmed();
    m.vencimento = t.date(QStringLiteral("DT_VENC"));
    m.valor = t.number(QStringLiteral("VR_TITULO"));
    return m;
}

}  // namespace qx
