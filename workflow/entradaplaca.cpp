// Plate entry: the plate exit, the vehicle and queue look-ups, the parties taken from the vehicle and
// the queue entry. The code editors, the weighing type, the silo and the fixed tare are in
// entradaplaca_editores.cpp.
#include "workflow/entradaplaca.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include "data/qxutil.h"
#include "data/registro.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "workflow/janelapesagem.h"
#include "workflow/regrasveiculo.h"

namespace qx {

namespace {

// An unset source leaves the destination as it was; a set one replaces it.
template <class T>
void sobrepoe(std::optional<T>& destino, const std::optional<T>& origem) {
    if (origem) destino = origem;
}

void sobrepoe(ValorCampo& destino, const ValorCampo& origem) {
    sobrepoe(destino.valor, origem.valor);
    sobrepoe(destino.habilitado, origem.habilitado);
}

// A whole-kilogram number field as the editors show it; 0 and blank give "".
QString inteiro(const QSqlRecord& r, const char* campo) {
    // A zero or blank field gives "", so a tare of 0 looks the same as no tare to later checks.
    const double v = r.value(QLatin1String(campo)).toDouble();
    return v == 0 ? QString() : QString::number(v, 'f', 0);
}

// "0,000.00" with the Brazilian separators: at least four integer digits, grouped by thousands.
QString formataCarga(double valor) {
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // Example: 12.3 gives "12,30"; the integer part "12" is padded to "0012" and grouped to
    // "0.012", so the result is "0.012,30". For -5 the sign is removed first and put back, giving
    // "-0.005,00"; 1234567.891 gives "1.234.567,89".
    QString s = br.toString(valor, 'f', 2);
    const qsizetype virgula = s.indexOf(u',');
    QString inteira = s.left(virgula).remove(u'.');
    const bool negativo = inteira.startsWith(u'-');
    if (negativo) inteira.remove(0, 1);
    inteira = inteira.rightJustified(4, u'0');
    QString agrupada;
    for (qsizetype i = 0; i < inteira.size(); ++i) {
        // A dot goes before each digit that has a multiple of three digits after it: for "0012"
        // (size 4) that is index 1.
        if (i > 0 && (inteira.size() - i) % 3 == 0) agrupada += u'.';
        agrupada += inteira.at(i);
    }
    return (negativo ? QStringLiteral("-") : QString()) + agrupada + s.mid(virgula);
}

// Only Descarga leaves out the client; every other weighing type takes the vehicle's client.
bool tipoCargaComCliente(TipoPesagem t) { return t != TipoPesagem::Descarga; }

}  // namespace

const QString kMsgUfPlaca = QStringLiteral("UF da placa do veículo não informado.");
const QString kMsgTaraFixa = QStringLiteral("Informe a tara fixa deste veículo");
const QString kMsgPlacaNova = QStringLiteral("Placa do veículo não encontrada\r\nDeseja Cadastrá-lo");
const QString kMsgPlacaNaFila = QStringLiteral("Placa na fila de pesagem. Deseja continuar?");

void AlteracoesForm::junta(const AlteracoesForm& d) {
    // The boolean flags are ORed, so a later patch can turn one on but never off. The optional
    // members keep the later value only when it is set.
    limpaCampos = limpaCampos || d.limpaCampos;
    for (auto membro :
         {&AlteracoesForm::placa, &AlteracoesForm::motorista, &AlteracoesForm::ufPlaca, &AlteracoesForm::data,
          &AlteracoesForm::cliente, &AlteracoesForm::nomeCliente, &AlteracoesForm::fornecedor,
          &AlteracoesForm::nomeFornecedor, &AlteracoesForm::transportador, &AlteracoesForm::nomeTransportador,
          &AlteracoesForm::pesoBrutoTransportador, &AlteracoesForm::produto,
          &AlteracoesForm::descricaoProduto, &AlteracoesForm::placa2, &AlteracoesForm::ufPlaca2,
          &AlteracoesForm::placa3, &AlteracoesForm::ufPlaca3, &AlteracoesForm::tara})
        sobrepoe(this->*membro, d.*membro);
    sobrepoe(tipo, d.tipo);
    for (auto membro : {&AlteracoesForm::tipoHabilitado, &AlteracoesForm::taraFixa,
                        &AlteracoesForm::taraSomenteLeitura, &AlteracoesForm::brutoEditavel,
                        &AlteracoesForm::placaSomenteLeitura, &AlteracoesForm::motoristaEditavel,
                        &AlteracoesForm::seletorFormaHabilitado, &AlteracoesForm::visualizaImprimir,
                        &AlteracoesForm::siloVisivel, &AlteracoesForm::taraFixaPermitida})
        sobrepoe(this->*membro, d.*membro);
    sobrepoe(rotuloCargaEstimada, d.rotuloCargaEstimada);
    sobrepoe(codigoFila, d.codigoFila);
    dataAgora = dataAgora || d.dataAgora;
    saidaForma = saidaForma || d.saidaForma;
    receberHabilitado = receberHabilitado || d.receberHabilitado;
    configuraReceber = configuraReceber || d.configuraReceber;
}

std::optional<TipoPesagem> tipoDoVeiculo(const QString& tipo) {
    const QString t = tipo.trimmed().toUpper();
    // Case and surrounding blanks are ignored, so " f" gives Descarga; both "C" and "A" map to
    // Carga.
    if (t == u"C" || t == u"A") return TipoPesagem::Carga;
    if (t == u"F") return TipoPesagem::Descarga;
    if (t == u"M") return TipoPesagem::Media;
    if (t == u"T") return TipoPesagem::Ticket;
    return std::nullopt;
}

// ---- Codes and tables --------------------------------------------------------------------

QString EntradaPlaca::normalizaCliente(const QString& texto) {
    const QString t = texto.trimmed();
    // Blank text stays "" and does not go through codigoCadastro.
    return t.isEmpty() ? QString() : codigoCadastro(t);
}

QString EntradaPlaca::normalizaTransportador(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return {};
    bool numero = false;
    const qint64 n = t.toLongLong(&numero);
    // A non-negative number takes zerosEsquerda; a negative or non-numeric text such as "-3" or
    // "AB" takes preencheEsquerda with '0' instead of being parsed.
    return numero && n >= 0 ? qxUtil::zerosEsquerda(n, 5) : qxUtil::preencheEsquerda(t, 5, u'0');
}

QString EntradaPlaca::normalizaProduto(const QString& texto) const {
    const QString t = texto.trimmed();
    return t.isEmpty() ? QString() : codigoItem(t, m_dm.TamItem);
}

// Runs a statement prepared by name through the data module, reading forward only, and gathers
// every row before returning.
Resultado<std::vector<QSqlRecord>> EntradaPlaca::consulta(
    const char* nome, std::initializer_list<std::pair<const char*, QVariant>> params) {
    QSqlQuery q(m_dm.AdsConnection1());
    q.setForwardOnly(true);
    // Failures in both prepare and exec use this lambda; the driver's error text is appended when
    // there is one, otherwise the message ends in ".".
    auto falha = [&q] {
        const QString motivo = q.lastError().text().trimmed();
        return Falha(QStringLiteral("Não foi possível ler as tabelas da empresa") +
                     (motivo.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + motivo));
    };
    if (!m_dm.preparaComando(q, nome)) return falha();
    // Each parameter name gets a ':' prefix, so {"PLACA", x} binds ":PLACA".
    for (const auto& [parametro, valor] : params) q.bindValue(u':' + QLatin1String(parametro), valor);
    if (!q.exec()) return falha();
    std::vector<QSqlRecord> linhas;
    while (q.next()) linhas.push_back(q.record());
    return linhas;
}

void EntradaPlaca::mostraFalha(const QString& mensagem) { m_dm.dialogs().erro(mensagem); }

QString EntradaPlaca::primeiroValor(const char* nome,
                                    std::initializer_list<std::pair<const char*, QVariant>> params) {
    // The failure is shown here and then reduced to "", so callers cannot tell it apart from a
    // missing row.
    auto linhas = consulta(nome, params);
    if (!linhas) {
        mostraFalha(linhas.erro());
        return {};
    }
    if (linhas->empty()) return {};
    return qxUtil::removeBrancosDireita(linhas->front().value(0).toString());
}

Resultado<std::optional<Veiculo>> EntradaPlaca::veiculo(const QString& placa) {
    auto linhas = consulta("pesagem.veiculoDaPlaca", {{"PLACA", placa.trimmed()}});
    if (!linhas) return linhas.falha();
    // When several rows come back, only the first is used.
    if (linhas->empty()) return std::optional<Veiculo>();
    const QSqlRecord& r = linhas->front();
    Veiculo v;
    v.placa = texto(r, "PLACA", Aparar::Direita);
    v.placaUf = texto(r, "PLACA_UF", Aparar::Direita);
    v.motorista = texto(r, "NOME_MOT", Aparar::Direita);
    v.transportador = texto(r, "TRANSP", Aparar::Direita);
    v.tipo = texto(r, "TIPO", Aparar::Direita);
    v.tara = inteiro(r, "TARA");
    v.cargaEstimada = r.value(QStringLiteral("CARGA_EST")).toDouble();
    v.codCliente = texto(r, "COD_CLI", Aparar::Direita);
    v.codFornecedor = texto(r, "COD_FOR", Aparar::Direita);
    v.placa2 = texto(r, "PLACA2", Aparar::Direita);
    v.ufPlaca2 = texto(r, "UF2_PLACA", Aparar::Direita);
    v.placa3 = texto(r, "PLACA3", Aparar::Direita);
    v.ufPlaca3 = texto(r, "UF3_PLACA", Aparar::Direita);
    return std::optional<Veiculo>(v);
}

Resultado<std::optional<EntradaFila>> EntradaPlaca::entradaFila(const QString& placa) {
    auto linhas = consulta("pesagem.filaDaPlaca", {{"PLACA", placa.trimmed()}});
    if (!linhas) return linhas.falha();
    if (linhas->empty()) return std::optional<EntradaFila>();
    const QSqlRecord& r = linhas->front();
    EntradaFila f;
    // The queue code is made six wide with zerosEsquerda, whatever width the column has.
    f.codigo = qxUtil::zerosEsquerda(r.value(QStringLiteral("CODIGO")).toLongLong(), 6);
    f.peso = r.value(QStringLiteral("PESO")).toDouble();
    f.placa = texto(r, "PLACA", Aparar::Direita);
    f.ufPlaca = texto(r, "UF_PLACA", Aparar::Direita);
    f.motorista = texto(r, "NOMEMOT", Aparar::Direita);
    f.codCliente = texto(r, "CODCLIENTE", Aparar::Direita);
    f.codFornecedor = texto(r, "CODFOR", Aparar::Direita);
    f.codTransportadora = texto(r, "CODTRANS", Aparar::Direita);
    f.codProduto = texto(r, "CODPRODUTO", Aparar::Direita);
    f.tipoCarga = r.value(QStringLiteral("TIPOCARGA")).toInt();
    f.codSilo = r.value(QStringLiteral("COD_SILO")).toInt();
    return std::optional<EntradaFila>(f);
}

// ---- Plate exit ----------------------------------------------------------------------------

ResultadoPlaca EntradaPlaca::saidaPlaca(const ContextoPlaca& ctx) {
    ResultadoPlaca r;
    // Works only while a new record is open for saving and not during an alteration; otherwise the
    // action is Nenhuma.
    if (!ctx.gravarHabilitado || ctx.alterando) return r;
    const QString placa = ctx.placa.trimmed();
    // Plates of 7 characters or fewer after trimming are ignored and no lookup is made.
    if (placa.size() <= 7) return r;
    auto achado = veiculo(placa);
    if (!achado) {
        mostraFalha(achado.erro());
        r.acao = AcaoPlaca::Erro;
        return r;
    }
    // Unregistered plate: Yes leads to registration; No clears the plate, driver and plate state
    // and asks for LimpaCampos.
    if (!*achado) {
        if (m_dm.dialogs().messageBox(kMsgPlacaNova, MsgKind::Confirmation, BtnYes | BtnNo) == BtnYes) {
            r.acao = AcaoPlaca::CadastraVeiculo;
        } else {
            r.acao = AcaoPlaca::NaoCadastra;
            r.form.placa.valor = r.form.motorista.valor = r.form.ufPlaca.valor = QString();
            r.form.limpaCampos = true;
        }
        return r;
    }
    return veiculoEncontrado(ctx, **achado);
}

ResultadoPlaca EntradaPlaca::veiculoEncontrado(const ContextoPlaca& ctx, const Veiculo& v) {
    ResultadoPlaca r;
    r.veiculo = v;
    // Both registry checks come before the queue is read: a missing plate state, or a Carga
    // without a fixed tare when there is no weighing queue, sends the operator to edit the
    // vehicle.
    if (v.placaUf.trimmed().isEmpty()) {
        m_dm.dialogs().informacao(kMsgUfPlaca);
        r.acao = AcaoPlaca::EditaVeiculo;
        return r;
    }
    if (!m_dm.FilaPesagem && ctx.tipo == TipoPesagem::Carga && v.tara.isEmpty()) {
        m_dm.dialogs().informacao(kMsgTaraFixa);
        r.acao = AcaoPlaca::EditaVeiculo;
        return r;
    }
    ResultadoPlaca fila = filaDaPlaca(ctx, v, v.placa);
    // Erro and FilaRecusada go back unchanged; the vehicle's values are added only over a Preenche
    // result.
    if (fila.acao != AcaoPlaca::Preenche) return fila;
    preencheDoVeiculo(fila, ctx, v);
    return fila;
}

ResultadoPlaca EntradaPlaca::filaDaPlaca(const ContextoPlaca& ctx, const std::optional<Veiculo>& v,
                                         const QString& placa) {
    ResultadoPlaca r;
    r.veiculo = v;
    auto fila = entradaFila(placa);
    if (!fila) {
        mostraFalha(fila.erro());
        r.acao = AcaoPlaca::Erro;
        return r;
    }
    r.fila = *fila;
    r.naFila = fila->has_value();
    // The queue state is kept for later events and reset again if the operator refuses the queued
    // plate.
    m_naFila = r.naFila;
    AlteracoesForm& f = r.form;
    r.acao = AcaoPlaca::Preenche;
    // Not queued: a fresh entry with the date set to now, the editors enabled, LimpaCampos, and
    // the fixed tare allowed as the context says.
    if (!r.naFila) {
        f.dataAgora = true;
        f.saidaForma = !ctx.formaManual;
        f.cliente.habilitado = f.produto.habilitado = true;
        f.visualizaImprimir = false;
        f.data.habilitado = true;
        f.motoristaEditavel = f.seletorFormaHabilitado = f.tipoHabilitado = true;
        f.limpaCampos = true;
        f.taraFixaPermitida = ctx.taraFixaPermitida;
        return r;
    }
    const EntradaFila& e = **fila;
    // The queue's load type is clamped to 0..4 before the cast, so 7 becomes 4 and -1 becomes 0.
    const auto tipoFila = static_cast<TipoPesagem>(qBound(0, e.tipoCarga, 4));
    f.visualizaImprimir = true;
    f.codigoFila = e.codigo;
    // The queue entry's own values (the rest of the entry is the queue's load of the form).
    f.tipo = tipoFila;
    f.produto.valor = e.codProduto;
    f.junta(preencheDaFila(e));
    // The order matters: fields set by cliqueTipo override the queue's, because junta lets the
    // later patch win.
    f.junta(cliqueTipo(tipoFila, v, true));
    f.placaSomenteLeitura = true;
    // The question is asked only for a registered vehicle that did not come from the queue screen;
    // a refusal throws away the whole patch.
    if (v && !ctx.vindoDaFila && !m_dm.dialogs().confirma(kMsgPlacaNaFila)) {
        r.acao = AcaoPlaca::FilaRecusada;
        r.form = {};
        m_naFila = false;
        return r;
    }
    // The receivable group, and the type selector with it, are enabled only for a queued Ticket
    // weighing with BalancaNF on.
    const bool receber = tipoFila == TipoPesagem::Ticket && m_dm.BalancaNF;
    f.tipoHabilitado = receber;
    if (receber) f.receberHabilitado = f.configuraReceber = true;
    f.cliente.habilitado = f.produto.habilitado = f.fornecedor.habilitado = f.transportador.habilitado =
        false;
    f.taraFixaPermitida = ctx.taraFixaPermitida;
    // A queued Carga allows the fixed tare only when the queue weight, rounded to whole kg,
    // matches the vehicle's tare text; a blank tare is compared as "0". Example: 15230.4 gives
    // "15230", which matches a tare of "15230".
    if (tipoFila == TipoPesagem::Carga && v)
        f.taraFixaPermitida =
            QString::number(e.peso, 'f', 0) == (v->tara.isEmpty() ? QStringLiteral("0") : v->tara);
    f.saidaForma = true;
    return r;
}

void EntradaPlaca::preencheDoVeiculo(ResultadoPlaca& r, const ContextoPlaca& ctx, const Veiculo& v) {
    AlteracoesForm& f = r.form;
    // When the plate is queued, the driver, plate state and carrier come from the queue patch and
    // are not overwritten here.
    if (!r.naFila) {
        f.motorista.valor = v.motorista;
        f.ufPlaca.valor = v.placaUf;
        const Transportador t = transportadorComPeso(v.transportador);
        f.transportador.valor = t.codigo;
        f.nomeTransportador.valor = t.nome;
        f.pesoBrutoTransportador.valor = t.pesoBruto;
    }
    // The type is the queue's when the patch set one, otherwise the window's; a recognised vehicle
    // TIPO overrides both.
    TipoPesagem tipo = f.tipo.value_or(ctx.tipo);
    if (auto t = tipoDoVeiculo(v.tipo)) {
        tipo = *t;
        f.tipo = tipo;
    }
    f.junta(cliqueTipo(tipo, v, true));
    const QString tara = v.tara.trimmed();
    // The patch's permission wins over the context's. A blank tare, or "0", never counts as fixed.
    const bool fixa = f.taraFixaPermitida.value_or(ctx.taraFixaPermitida) && !tara.isEmpty() && tara != u"0";
    f.taraFixa = fixa;
    if (m_dm.ControleSilo && tipo != TipoPesagem::Descarga) {
        m_cargaEstimada = v.cargaEstimada;
        // Example: 1234.5 gives "Carga estimada do veículo: 1.234,50 KG".
        f.rotuloCargaEstimada = QStringLiteral("Carga estimada do veículo: ") +
                                formataCarga(v.cargaEstimada) + QStringLiteral(" KG");
    }
    partesDoVeiculo(r, v, f.tipo.value_or(tipo));
    // Kept even when the tare is not fixed, so the fixed-tare box can use it later.
    m_taraVeiculo = v.tara;
    if (fixa) {
        f.tara.valor = m_taraVeiculo;
        f.tara.habilitado = false;
    }
    if (!r.naFila) {
        f.placa2.valor = v.placa2;
        // A trailer's plate state is kept only when its plate is not blank.
        f.ufPlaca2.valor = v.placa2.trimmed().isEmpty() ? QString() : v.ufPlaca2;
        f.placa3.valor = v.placa3;
        f.ufPlaca3.valor = v.placa3.trimmed().isEmpty() ? QString() : v.ufPlaca3;
    }
    if (fixa && m_dm.FilaPesagem) f.brutoEditavel = true;
    const QString cliente = f.cliente.valor.value_or(QString());
    // The product is replaced only when produtoTabelaPreco gives a value; it is called as a new
    // record, not an alteration.
    if (auto produto = produtoTabelaPreco(cliente, f.produto.valor.value_or(QString()), false, r.naFila))
        f.produto.valor = *produto;
}

AlteracoesForm EntradaPlaca::clienteDoVeiculo(const QString& codigo) {
    AlteracoesForm f;
    // The status messages come first, then the editor gets the normalised code while the name
    // lookup gets the raw one.
    verificaCliente(codigo);
    f.cliente.valor = normalizaCliente(codigo);
    f.nomeCliente.valor = nomeCliente(codigo);
    return f;
}

void EntradaPlaca::partesDoVeiculo(ResultadoPlaca& r, const Veiculo& v, TipoPesagem tipo) {
    AlteracoesForm& f = r.form;
    // Dispatches on the vehicle's TIPO: "C" fills the client side, "F" the supplier side, blank or
    // "A" both sides plus the carrier; any other letter changes nothing here.
    const QString t = v.tipo.trimmed().toUpper();
    // Re-applies the queue's parties after the vehicle's, so a queued plate keeps the queue's
    // client, supplier and carrier.
    auto daFila = [&] {
        if (r.naFila && r.fila) f.junta(preencheDaFila(*r.fila));
    };
    if (t == u"C") {
        // The client is taken only for types other than Descarga and when the code is not blank;
        // the type stays locked for "C" vehicles in any case.
        if (tipoCargaComCliente(tipo) && !v.codCliente.trimmed().isEmpty()) {
            f.junta(clienteDoVeiculo(v.codCliente));
            daFila();
            f.cliente.habilitado = !r.naFila;
            f.fornecedor.habilitado = false;
        }
        f.tipoHabilitado = false;
    } else if (t == u"F") {
        // The supplier is taken only for a Descarga with a supplier code; its editor is locked
        // when queued, and the client editor always is.
        if (tipo == TipoPesagem::Descarga && !v.codFornecedor.trimmed().isEmpty()) {
            f.fornecedor.valor = normalizaCliente(v.codFornecedor);
            f.nomeFornecedor.valor = nomeFornecedor(v.codFornecedor);
            daFila();
            f.cliente.habilitado = false;
            f.fornecedor.habilitado = !r.naFila;
        }
        f.tipoHabilitado = false;
    } else if (t.isEmpty() || t == u"A") {
        if (!v.codCliente.trimmed().isEmpty()) f.junta(clienteDoVeiculo(v.codCliente));
        f.fornecedor.valor = normalizaCliente(v.codFornecedor);
        f.nomeFornecedor.valor = nomeFornecedor(v.codFornecedor);
        const Transportador tr = transportadorComPeso(v.transportador);
        f.transportador.valor = tr.codigo;
        f.nomeTransportador.valor = tr.nome;
        f.pesoBrutoTransportador.valor = tr.pesoBruto;
        f.cliente.habilitado = f.fornecedor.habilitado = !r.naFila;
        // For a queued plate the queue's load type overrides, and the silo editor shows under silo
        // control for any queue type except 1.
        if (r.naFila && r.fila) {
            const int tipoFila = r.fila->tipoCarga;
            f.tipo = static_cast<TipoPesagem>(qBound(0, tipoFila, 4));
            f.siloVisivel = tipoFila != 1 && tipoFila <= 4 && m_dm.ControleSilo;
            daFila();
        }
    }
}

// ---- Parties from the queue ------------------------------------------------------------------

Transportador EntradaPlaca::transportadorComPeso(const QString& codigo) {
    const QString c = normalizaTransportador(codigo);
    // A blank code returns an empty carrier without a lookup.
    if (c.isEmpty()) return {};
    return transportador(c);
}

AlteracoesForm EntradaPlaca::preencheDaFila(const EntradaFila& e) {
    AlteracoesForm f;
    f.motorista.valor = e.motorista;
    f.ufPlaca.valor = e.ufPlaca;
    // Blank queue codes give empty editor values because normalizaCliente returns "" for them; the
    // names are looked up with the raw codes.
    f.fornecedor.valor = normalizaCliente(e.codFornecedor);
    f.nomeFornecedor.valor = nomeFornecedor(e.codFornecedor);
    f.cliente.valor = normalizaCliente(e.codCliente);
    f.nomeCliente.valor = nomeCliente(e.codCliente);
    const Transportador t = transportadorComPeso(e.codTransportadora);
    f.transportador.valor = t.codigo;
    f.nomeTransportador.valor = t.nome;
    f.pesoBrutoTransportador.valor = t.pesoBruto;
    return f;
}

void EntradaPlaca::verificaCliente(const QString& codigo) {
    bool numero = false;
    const int n = codigo.trimmed().toInt(&numero);
    // Non-numeric codes are skipped without a lookup; a numeric one is bound through
    // brancosEsquerda at width 5.
    if (!numero) return;
    auto linhas = consulta("pesquisa.situacaoCliente", {{"CODIGO", qxUtil::brancosEsquerda(n, 5)}});
    if (!linhas) {
        mostraFalha(linhas.erro());
        return;
    }
    if (linhas->empty()) return;
    const QSqlRecord& r = linhas->front();
    // Both messages can appear, one after the other; neither stops the plate entry.
    if (texto(r, "STATUS_CLI", Aparar::Direita).trimmed() == u"I")
        m_dm.dialogs().informacao(
            QStringLiteral("Cliente Inativo!\rConfirme o Status no Cadastro de Clientes"));
    if (texto(r, "CONCEITO", Aparar::Direita).trimmed() == u"5")
        m_dm.dialogs().informacao(
            QStringLiteral("Cliente Bloqueado!\rConfirme o Conceito no Cadastro de Clientes"));
}

// ---- Plate F8 and trailers --------------------------------------------------------------------

bool EntradaPlaca::editaVeiculoF8(const QString& placa) {
    // The length is checked untrimmed and must be exactly 8; a lookup failure is shown and gives
    // false.
    if (placa.size() != 8) return false;
    auto v = veiculo(placa);
    if (!v) {
        mostraFalha(v.erro());
        return false;
    }
    return v->has_value();
}

bool EntradaPlaca::saidaAcoplado(const QString& texto) {
    const QString t = texto.trimmed();
    // A blank text or "-" means no trailer; anything else needs at least 8 trimmed characters and
    // must pass placaValida after normalizaPlaca.
    if (t.isEmpty() || t == u"-") return true;
    if (t.size() >= 8 && placaValida(normalizaPlaca(t))) return true;
    m_dm.dialogs().informacao(QStringLiteral("Placa inválida!"));
    return false;
}

}  // namespace qx
