/*
 * Keeps the weighing queue in the dm's tbFila table. placaNaFila scans for a plate and leaves the
 * table on the matching row, which entradaAtual, excluiAtual and enviaParaFila then treat as the
 * current entry. enviaParaFila takes the append lock, either edits the plate's row or appends one
 * with the last code plus one, writes the fields through escreveEntrada and posts; on any failure
 * it cancels and shows the error. cargaFila turns a loaded entry into the window's choices, and
 * the two status functions map status codes to selector positions.
 */
#include "workflow/fila.h"

#include <QTime>

#include "data/seams/clock.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "workflow/acoespesagem.h"

namespace qx {

// Any code other than "P" or "C", including blank, maps to 0, so "X" comes back from
// statusDaPosicao as "A".
int posicaoStatus(const QString& status) {
    const QString s = status.trimmed().toUpper();
    if (s == QLatin1String("P")) return 1;
    if (s == QLatin1String("C")) return 2;
    return 0;
}

QString statusDaPosicao(int posicao) {
    if (posicao == 1) return QStringLiteral("P");
    if (posicao == 2) return QStringLiteral("C");
    return QStringLiteral("A");
}

Sucesso FilaPesagem::abre() { return m_dm.tbFila.open(); }

// Opens the table on every call. A blank plate answers false without scanning. The scan runs from
// the first row and compares trimmed, upper-cased plates, so "abc1234 " matches "ABC1234". It
// stops on the match, leaving that row current; no match leaves the table at eof.
Resultado<bool> FilaPesagem::placaNaFila(const QString& placa) {
    if (auto r = abre(); !r) return r.falha();
    DbfTable& t = m_dm.tbFila;
    const QString alvo = placa.trimmed().toUpper();
    if (alvo.isEmpty()) return false;
    if (auto r = t.first(); !r) return r.falha();
    for (; !t.eof(); (void)t.next()) {
        if (t.text(QStringLiteral("PLACA")).trimmed().toUpper() == alvo) return true;
    }
    return false;
}

// A closed table, or one at eof, gives a default entry with an empty code. The code is padded to
// six digits (42 becomes "000042"). The client, product and supplier codes are kept untrimmed,
// unlike the other texts.
EntradaFila FilaPesagem::entradaAtual() {
    DbfTable& t = m_dm.tbFila;
    EntradaFila e;
    if (!t.isOpen() || t.eof()) return e;
    auto tx = [&](const char* c) { return t.text(QLatin1String(c)).trimmed(); };
    auto nu = [&](const char* c) { return t.number(QLatin1String(c)); };
    e.codigo = QString::number(qint64(nu("CODIGO"))).rightJustified(6, QLatin1Char('0'));
    e.data = t.date(QStringLiteral("DATA"));
    e.hora = tx("HORA");
    e.placa = tx("PLACA");
    e.ufPlaca = tx("UF_PLACA");
    e.placa2 = tx("PLACA2");
    e.ufPlaca2 = tx("UF2_PLACA");
    e.placa3 = tx("PLACA3");
    e.ufPlaca3 = tx("UF3_PLACA");
    e.peso = nu("PESO");
    e.pesoBruto = nu("PESO_BRUTO");
    e.tara = nu("TARA");
    e.pesoLiquido = nu("PESO_LIQUI");
    e.tipPesagem = int(nu("TIPPESAGEM"));
    e.tipoCarga = int(nu("TIPOCARGA"));
    e.status = int(nu("STATUS"));
    e.especie = int(nu("ESPECIE"));
    e.codSilo = int(nu("COD_SILO"));
    e.codCliente = t.text(QStringLiteral("CODCLIENTE"));
    e.codProduto = t.text(QStringLiteral("CODPRODUTO"));
    e.codFornecedor = t.text(QStringLiteral("CODFOR"));
    e.codTransportadora = tx("CODTRANS");
    e.qtdEspecie = tx("QTD_ESPECI");
    e.motorista = tx("NOMEMOT");
    e.obs = tx("OBS");
    return e;
}

// Expects the current row to be in edit or append state. It stops at the first field that fails
// and returns that error, leaving the cancel to the caller. The product is aligned to its field
// width and the user stamp is cut to the USUARIO width.
Sucesso FilaPesagem::escreveEntrada(const FormularioGravacao& f, double peso, const ConfigPesagem& c) {
    DbfTable& t = m_dm.tbFila;
    const QString hora = m_dm.clock().now().time().toString(QStringLiteral("HH:mm:ss"));
    const std::pair<const char*, QString> textos[] = {
        {"HORA", hora},
        {"PLACA", f.placa.trimmed()},
        {"PLACA2", f.placa2.trimmed()},
        {"PLACA3", f.placa3.trimmed()},
        {"UF_PLACA", f.ufPlaca.trimmed()},
        {"UF2_PLACA", f.ufPlaca2.trimmed()},
        {"UF3_PLACA", f.ufPlaca3.trimmed()},
        {"CODCLIENTE", f.cliente},
        {"CODPRODUTO", alinhaCodigo(f.produto, t.fieldWidth(QStringLiteral("CODPRODUTO")))},
        {"CODFOR", f.fornecedor},
        {"QTD_ESPECI", f.qtdEspecie.trimmed()},
        {"NOMEMOT", f.motorista.trimmed()},
        {"CODTRANS", f.transportadora.trimmed()},
        {"OBS", f.obs},
        {"USUARIO", m_dm.carimboUsuario().left(t.fieldWidth(QStringLiteral("USUARIO")))}};
    for (const auto& [campo, valor] : textos)
        if (auto r = t.setText(QLatin1String(campo), valor); !r) return r;
    const std::pair<const char*, double> numeros[] = {{"PESO", peso},
                                                      {"TIPPESAGEM", double(int(f.forma))},
                                                      {"TIPOCARGA", double(f.tipo)},
                                                      {"ESPECIE", double(f.especie)},
                                                      {"STATUS", double(posicaoStatus(f.status))},
                                                      {"PESO_BRUTO", f.bruto},
                                                      {"TARA", f.tara},
                                                      {"PESO_LIQUI", 0}};
    for (const auto& [campo, valor] : numeros)
        if (auto r = t.setNumber(QLatin1String(campo), valor); !r) return r;
    if (c.controleSilo)
        if (auto r = t.setNumber(QStringLiteral("COD_SILO"), f.silo.trimmed().toDouble()); !r) return r;
    return t.setDate(QStringLiteral("DATA"), f.data);
}

Resultado<QString> FilaPesagem::enviaParaFila(const FormularioGravacao& f, double peso,
                                              const ConfigPesagem& c, AcoesPesagem& acoes) {
    // A zero weight is refused unless the status position is 1 ("P"); the message is both shown
    // and returned.
    if (peso == 0 && posicaoStatus(f.status) != 1) {
        m_dm.dialogs().informacao(msg::pesoVazio);
        return Falha(msg::pesoVazio);
    }
    DbfTable& t = m_dm.tbFila;
    QString codigo;
    // The append lock is held from reading the last code to the post, so the code is this station's alone.
    bool travada = false;
    // All writes sit in one lambda so every early return reaches the single unlock and cancel path
    // below. travada ensures that a failed open or lock is never released.
    auto grava = [&]() -> Sucesso {
        if (auto r = abre(); !r) return r;
        if (auto r = t.travaInclusao(true); !r) return r;
        travada = true;
        auto naFila = placaNaFila(f.placa);
        if (!naFila) return naFila.falha();
        // A plate already queued keeps the code of the row placaNaFila left current, and that row
        // is edited in place.
        if (*naFila) {
            codigo = QString::number(qint64(t.number(QStringLiteral("CODIGO"))))
                         .rightJustified(6, QLatin1Char('0'));
            if (auto r = t.edit(); !r) return r;
        } else {
            // An empty table gives ultimo 0, so the first entry is "000001". The new code is set
            // right after append, before the other fields.
            double ultimo = 0;
            if (auto r = t.last(); !r) return r;
            if (!t.eof()) ultimo = t.number(QStringLiteral("CODIGO"));
            codigo = QString::number(qint64(ultimo) + 1).rightJustified(6, QLatin1Char('0'));
            if (auto r = t.append(); !r) return r;
            if (auto r = t.setNumber(QStringLiteral("CODIGO"), double(qint64(ultimo) + 1)); !r) return r;
        }
        if (auto r = escreveEntrada(f, peso, c); !r) return r;
        return t.post();
    };
    const Sucesso gravada = grava();
    // The lock is released whether or not the write succeeded, before the cancel and the error
    // dialog.
    if (travada) t.liberaInclusao();
    if (!gravada) {
        (void)t.cancel();
        m_dm.dialogs().erro(msg::erroFila + QLatin1Char('\n') + gravada.erro());
        return gravada.falha();
    }
    // A Carga prints the loading order when silo control is on, or when the generator matches the
    // specific value compared here and the loading-order setting is on.
    const bool ordem =
        c.controleSilo || (c.gerador.trimmed().toUpper() == QLatin1String("PELTRAK") && c.ordemCarregamento);
    if (ordem && f.tipo == int(TipoPesagem::Carga)) acoes.imprimeOrdemCarregamento(codigo);
    return codigo;
}

Sucesso FilaPesagem::excluiAtual() {
    DbfTable& t = m_dm.tbFila;
    // The row must first be made current by placaNaFila or a grid move; otherwise a failure naming
    // the file is returned.
    if (!t.isOpen() || t.eof()) return Falha::em(t.fileName(), QStringLiteral("nenhuma entrada atual"));
    return t.deleteRecord();
}

Resultado<bool> FilaPesagem::excluiPlaca(const QString& placa) {
    auto naFila = placaNaFila(placa);
    // An absent plate returns false and nothing is deleted.
    if (!naFila) return naFila;
    if (!*naFila) return false;
    if (auto r = excluiAtual(); !r) return r.falha();
    return true;
}

// The weight goes on gross for load type 1 or any type above 4 (2 to 4 do not; 5 does), and the
// silo shows only otherwise and under silo control. A stored status of 1 becomes position 0. A
// disconnected scale forces Manual. A stored Manual becomes Socket when the settings use Socket,
// and Automatica otherwise. Any other stored form is clamped to 0..3, so 7 becomes 3.
CargaFila cargaFila(const EntradaFila& e, bool controleSilo, bool conectada, FormaPesagem formaConfig) {
    CargaFila c;
    c.pesoNoBruto = e.tipoCarga == 1 || e.tipoCarga > 4;
    c.siloVisivel = !c.pesoNoBruto && controleSilo;
    c.status = e.status == 1 ? 0 : e.status;
    if (!conectada) {
        c.forma = FormaPesagem::Manual;
    } else if (e.tipPesagem == int(FormaPesagem::Manual)) {
        c.forma = formaConfig == FormaPesagem::Socket ? FormaPesagem::Socket : FormaPesagem::Automatica;
    } else {
        c.forma = FormaPesagem(std::clamp(e.tipPesagem, 0, 3));
    }
    return c;
}

}  // namespace qx
