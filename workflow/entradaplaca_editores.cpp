// Plate entry: the client, supplier, carrier, product and silo editors, the product of the client's
// price table, the weighing-type click and exit and the fixed-tare box.
#include <QSqlRecord>

#include "data/qxutil.h"
#include "data/registro.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "workflow/entradaplaca.h"
#include "workflow/janelapesagemdados.h"

namespace qx {

namespace {

// True only when the dm's Tabela setting, trimmed, equals "s" in either case (so " S " also
// counts); it gates every price-table rule below.
bool tabelaPrecos(const TDM& dm) { return dm.Tabela.trimmed().compare(u"s", Qt::CaseInsensitive) == 0; }

}  // namespace

// ---- Existence checks on leaving an editor ---------------------------------------------------

namespace {

// Pairs a named query with the message shown when that query returns no rows for the code.
struct Verificacao {
    const char* comando;
    const char* mensagem;
};

}  // namespace

// Runs v.comando with CODIGO bound to the normalized code. If the query fails, the error dialog is
// shown and the editor is refused but keeps the typed text, so the user can retry. If there are no
// rows, the message is shown and the editor is refused and cleared. If the code is found, it is
// accepted and the normalized code replaces what was typed.
static SaidaEditor verificaCodigo(EntradaPlaca& e, TDM& dm, const QString& texto, const QString& codigo,
                                  const Verificacao& v) {
    auto linhas = e.consulta(v.comando, {{"CODIGO", codigo}});
    if (!linhas) {
        dm.dialogs().erro(linhas.erro());
        return {false, texto};
    }
    if (linhas->empty()) {
        dm.dialogs().informacao(QString::fromUtf8(v.mensagem));
        return {false, QString()};
    }
    return {true, codigo};
}

SaidaEditor EntradaPlaca::saidaCliente(const QString& texto, bool gravarHabilitado) {
    // With saving disabled, or a blank editor, the text is accepted as it is and no query runs;
    // the supplier, carrier and product exits follow the same rule.
    if (!gravarHabilitado || texto.trimmed().isEmpty()) return {true, texto};
    const QString codigo = normalizaCliente(texto);
    SaidaEditor s =
        verificaCodigo(*this, m_dm, texto, codigo, {"pesagem.clienteExiste", "Cliente não encontrado!"});
    // A client typed by hand gets the same status messages as a vehicle's client (they only inform).
    if (s.aceito) verificaCliente(codigo);
    return s;
}

SaidaEditor EntradaPlaca::saidaFornecedor(const QString& texto, bool gravarHabilitado) {
    if (!gravarHabilitado || texto.trimmed().isEmpty()) return {true, texto};
    // Supplier codes go through the same normalizaCliente as client codes before the lookup.
    return verificaCodigo(*this, m_dm, texto, normalizaCliente(texto),
                          {"pesagem.fornecedorExiste", "Fornecedor não encontrado!"});
}

SaidaEditor EntradaPlaca::saidaTransportador(const QString& texto, bool gravarHabilitado) {
    if (!gravarHabilitado || texto.trimmed().isEmpty()) return {true, texto};
    return verificaCodigo(*this, m_dm, texto, normalizaTransportador(texto),
                          {"pesagem.transportadorExiste", "Transportador não encontrado!"});
}

// ---- Names ----------------------------------------------------------------------------------

QString EntradaPlaca::nomeCliente(const QString& codigo) {
    // A code that normalizes to empty gives an empty name without running the query.
    const QString c = normalizaCliente(codigo);
    return c.isEmpty() ? QString() : primeiroValor("pesagem.nomeCliente", {{"CODIGO", c}});
}

QString EntradaPlaca::nomeFornecedor(const QString& codigo) {
    const QString c = normalizaCliente(codigo);
    return c.isEmpty() ? QString() : primeiroValor("pesagem.nomeFornecedor", {{"CODIGO", c}});
}

// The normalized code is always set, even when empty. The name is read only for a non-empty code.
// The gross weight is read only when the typed code, trimmed, has exactly 5 characters; it is
// rounded to no decimals (32500.7 becomes "32501"), and a missing value stays empty rather than
// "0".
Transportador EntradaPlaca::transportador(const QString& codigo) {
    Transportador t;
    const QString c = normalizaTransportador(codigo);
    t.codigo = c;
    if (c.isEmpty()) return t;
    t.nome = primeiroValor("pesagem.nomeTransportador", {{"CODIGO", c}});
    if (codigo.trimmed().size() == 5) {
        const QString peso = primeiroValor("pesagem.pesoBrutoTransportador", {{"CODIGO", c}});
        t.pesoBruto = peso.isEmpty() ? QString() : QString::number(peso.toDouble(), 'f', 0);
    }
    return t;
}

// The name and the product suggestion are filled only when the client exists. If the query fails,
// the failure is shown and an empty change is returned. The client's default carrier is offered
// only when the form's carrier is blank and the stored code parses as an integer; it is the
// number, not the raw text, that is passed to zerosEsquerda with width 5.
MudancaCliente EntradaPlaca::mudancaCliente(const QString& codigo, const QString& transportadorAtual,
                                            const QString& produtoAtual, bool alterando, bool naFila) {
    MudancaCliente m;
    const QString c = normalizaCliente(codigo);
    if (c.isEmpty()) return m;
    auto linhas = consulta("pesagem.nomeCliente", {{"CODIGO", c}});
    if (!linhas) {
        mostraFalha(linhas.erro());
        return m;
    }
    if (!linhas->empty()) {
        m.nome = qxUtil::removeBrancosDireita(linhas->front().value(0).toString());
        m.produto = produtoTabelaPreco(c, produtoAtual, alterando, naFila);
    }
    if (transportadorAtual.trimmed().isEmpty()) {
        const QString cdtra = primeiroValor("pesagem.transportadorCliente", {{"CODIGO", c}}).trimmed();
        bool numero = false;
        const qint64 n = cdtra.toLongLong(&numero);
        if (!cdtra.isEmpty() && numero) m.transportador = transportador(qxUtil::zerosEsquerda(n, 5));
    }
    return m;
}

// Returns nullopt (leave the product alone) in these cases: when altering a ticket that already
// has a product, when there is no client, when the price table is off, when the entry came from
// the queue, or when the query fails. Exactly one price-table row yields its CODITEM. Zero rows or
// several rows yield an empty string, which is a different answer from nullopt.
std::optional<QString> EntradaPlaca::produtoTabelaPreco(const QString& cliente, const QString& produtoAtual,
                                                        bool alterando, bool naFila) {
    if (alterando && !produtoAtual.trimmed().isEmpty()) return std::nullopt;
    if (cliente.trimmed().isEmpty() || !tabelaPrecos(m_dm) || naFila) return std::nullopt;
    auto linhas = consulta("pesagem.produtoTabelaPrecoCliente", {{"CLIENTE", normalizaCliente(cliente)}});
    if (!linhas) {
        mostraFalha(linhas.erro());
        return std::nullopt;
    }
    if (linhas->size() == 1) return linhas->front().value(QStringLiteral("CODITEM")).toString();
    return QString();
}

// ---- Product --------------------------------------------------------------------------------

SaidaEditor EntradaPlaca::saidaProduto(const QString& texto, const QString& cliente, TipoPesagem tipo,
                                       bool gravarHabilitado) {
    if (!gravarHabilitado || texto.trimmed().isEmpty()) return {true, texto};
    const QString codigo = normalizaProduto(texto);
    SaidaEditor s =
        verificaCodigo(*this, m_dm, texto, codigo, {"pesagem.produtoExiste", "Produto não encontrado!"});
    // The price-table rules apply only to an accepted Carga product while the price table is
    // enabled; every other case keeps the plain existence result.
    if (!s.aceito || !tabelaPrecos(m_dm) || tipo != TipoPesagem::Carga) return s;
    if (cliente.trimmed().isEmpty()) {
        m_dm.dialogs().informacao(QStringLiteral(
            "Informe um Cliente para o Tipo de Pesagem 'Carga' quando a Tabela de Item estiver habilitada!"));
        return {false, QString()};
    }
    // The product must also appear in this client's price table. If the query fails, the typed
    // text is kept; if the product is absent, the editor is cleared.
    auto linhas = consulta("pesagem.produtoNaTabelaPreco",
                           {{"CODIGO", codigo}, {"CLIENTE", normalizaCliente(cliente)}});
    if (!linhas) {
        mostraFalha(linhas.erro());
        return {false, texto};
    }
    if (linhas->empty()) {
        m_dm.dialogs().informacao(
            QStringLiteral("Este produto não consta na tabela de preços deste cliente!"));
        return {false, QString()};
    }
    return s;
}

// A blank product, or a Carga with the price table on but no client, gives an empty change without
// a query. The description comes from the client's price table when the table is on and a client
// is set, and from the plain product query otherwise.
MudancaProduto EntradaPlaca::mudancaProduto(const QString& texto, const QString& cliente, TipoPesagem tipo,
                                            bool gravarHabilitado, double valorUnitario) {
    MudancaProduto m;
    if (texto.trimmed().isEmpty()) return m;
    const bool tabela = tabelaPrecos(m_dm);
    const bool comCliente = !cliente.trimmed().isEmpty();
    if (tabela && tipo == TipoPesagem::Carga && !comCliente) return m;
    const QString codigo = normalizaProduto(texto);
    auto linhas = tabela && comCliente
                      ? consulta("pesagem.descricaoProdutoTabelaPreco",
                                 {{"CODIGO", codigo}, {"CLIENTE", normalizaCliente(cliente)}})
                      : consulta("pesagem.descricaoProduto", {{"CODIGO", codigo}});
    if (!linhas) {
        mostraFalha(linhas.erro());
        return m;
    }
    if (linhas->empty()) return m;
    const QSqlRecord& r = linhas->front();
    m.descricao = qx::texto(r, "DESCRICAO", Aparar::Direita);
    // A unit price is suggested only for a Ticket with saving enabled, an untrimmed text no longer
    // than TamItem (with TamItem 6, "12345" qualifies and "1234567" does not), and no unit value
    // already entered, so an existing price is never overwritten.
    if (tipo == TipoPesagem::Ticket && gravarHabilitado && texto.size() <= m_dm.TamItem && valorUnitario == 0)
        m.valorUnitario = r.value(QStringLiteral("VENDANORM")).toDouble();
    return m;
}

// ---- Weighing type ----------------------------------------------------------------------------

AlteracoesForm EntradaPlaca::cliqueTipo(TipoPesagem tipo, const std::optional<Veiculo>& veiculo,
                                        bool gravarHabilitado) const {
    // Returns the form changes for the chosen type instead of touching the form itself; with
    // saving disabled, no change is returned.
    AlteracoesForm f;
    if (!gravarHabilitado) return f;
    // Restricted only when a vehicle is known and its type is not "A"; with no vehicle, nothing is
    // restricted.
    const bool tipoRestrito = veiculo && veiculo->tipo.trimmed().toUpper() != u"A";
    if (tipo == TipoPesagem::Descarga) {
        if (tipoRestrito) f.cliente.habilitado = false;
        // A discharge always clears the client, but only a restricted vehicle also disables it.
        f.cliente.valor = f.nomeCliente.valor = QString();
        f.fornecedor.habilitado = true;
        f.siloVisivel = false;
    } else {
        f.cliente.habilitado = true;
        if (tipoRestrito) {
            f.fornecedor.valor = f.nomeFornecedor.valor = QString();
            f.fornecedor.habilitado = false;
        }
        // Silo visibility is decided only under silo control, where it is shown for every type but
        // Livre.
        if (m_dm.ControleSilo) f.siloVisivel = tipo != TipoPesagem::Livre;
    }
    f.configuraReceber = true;
    return f;
}

// The vehicle is looked up only for a trimmed plate longer than 7 characters; a failed lookup
// shows the failure and returns no changes. The lambdas run after cliqueTipo, so the vehicle's
// client and supplier, with their names, override what the click set.
AlteracoesForm EntradaPlaca::saidaTipo(TipoPesagem tipo, const QString& placa, bool gravarHabilitado) {
    std::optional<Veiculo> v;
    if (placa.trimmed().size() > 7) {
        auto achado = veiculo(placa);
        if (!achado) {
            mostraFalha(achado.erro());
            return {};
        }
        v = *achado;
    }
    AlteracoesForm f = cliqueTipo(tipo, v, gravarHabilitado);
    if (!gravarHabilitado || !v) return f;
    const bool tipoA = v->tipo.trimmed().toUpper() == u"A";
    auto cliente = [&] {
        f.cliente.valor = normalizaCliente(v->codCliente);
        f.nomeCliente.valor = nomeCliente(v->codCliente);
        f.cliente.habilitado = true;
    };
    auto fornecedor = [&] {
        f.fornecedor.valor = normalizaCliente(v->codFornecedor);
        f.nomeFornecedor.valor = nomeFornecedor(v->codFornecedor);
        f.fornecedor.habilitado = true;
    };
    // On Carga a non-"A" vehicle loses its supplier, and on Descarga it loses its client. Any
    // other type fills both from the vehicle.
    if (tipo == TipoPesagem::Carga) {
        if (!tipoA) {
            f.fornecedor.valor = f.nomeFornecedor.valor = QString();
            f.fornecedor.habilitado = false;
        }
        cliente();
    } else if (tipo == TipoPesagem::Descarga) {
        f.cliente.valor = f.nomeCliente.valor = QString();
        if (!tipoA) f.cliente.habilitado = false;
        fornecedor();
    } else {
        fornecedor();
        cliente();
    }
    return f;
}

// ---- Silo -------------------------------------------------------------------------------------

SaidaSilo EntradaPlaca::saidaSilo(const QString& texto, bool naFila) {
    // A blank silo is accepted and empty. Non-numeric text such as "A3" skips the query and gets
    // the "not available" message.
    const QString t = texto.trimmed();
    if (t.isEmpty()) return {true, QString()};
    bool numero = false;
    const int silo = t.toInt(&numero);
    std::vector<QSqlRecord> linhas;
    if (numero) {
        auto r = consulta("pesagem.siloDisponivel", {{"SILO", silo}});
        if (!r) {
            mostraFalha(r.erro());
            return {false, QString()};
        }
        linhas = std::move(*r);
    }
    if (linhas.empty()) {
        m_dm.dialogs().informacao(QStringLiteral("Silo não se encontra disponível para carregamento."));
        return {false, QString()};
    }
    const QSqlRecord& r = linhas.front();
    // The balance check is skipped for a queued entry. Otherwise ESTIMADO must reach the estimated
    // load: 20000 against 25000 is refused, and 25000 against 25000 passes.
    if (!naFila && r.value(QStringLiteral("ESTIMADO")).toDouble() < m_cargaEstimada) {
        m_dm.dialogs().informacao(QStringLiteral("Silo não possui saldo suficiente para o carregamento."));
        return {false, QString()};
    }
    // The accepted text is "NOME_FORNO: BOX, SILO", each field right-trimmed.
    auto campo = [&r](const char* nome) { return qx::texto(r, nome, Aparar::Direita); };
    return {true,
            campo("NOME_FORNO") + QStringLiteral(": ") + campo("BOX") + QStringLiteral(", ") + campo("SILO")};
}

QString EntradaPlaca::descricaoSilo(const QString& codigo) {
    const QString t = codigo.trimmed();
    bool numero = false;
    const int silo = t.toInt(&numero);
    // Blank or non-numeric codes give an empty description without a lookup.
    if (t.isEmpty() || !numero) return {};
    return NomesPesagemDm(m_dm).descricaoSilo(silo);
}

// ---- Fixed tare --------------------------------------------------------------------------------

AlteracoesForm EntradaPlaca::cliqueTaraFixa(bool marcada, bool formaManual, bool gravarHabilitado) const {
    // With saving disabled, no change is returned. Only the manual form ties read-only to the box.
    // Checking the box puts in the vehicle's tare, or "0" when it is unknown, and locks it.
    // Unchecking resets the tare to "0", editable only in the manual form.
    AlteracoesForm f;
    if (!gravarHabilitado) return f;
    if (formaManual) f.taraSomenteLeitura = marcada;
    if (marcada) {
        f.tara.valor = m_taraVeiculo.isEmpty() ? QStringLiteral("0") : m_taraVeiculo;
        f.tara.habilitado = false;
    } else {
        f.tara.valor = QStringLiteral("0");
        f.tara.habilitado = formaManual;
    }
    return f;
}

}  // namespace qx
