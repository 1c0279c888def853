#pragma once
// Plate entry of the ticket window as plain code: what happens when the operator leaves the plate
// (the vehicle registry's row, the queue entry of the plate, the parties, the fixed tare, the trailers),
// the look-ups and checks of the client, supplier, carrier, product and silo editors, the weighing-type
// click and exit, the fixed-tare box and the product proposed from the client's price table.
//
// The window asks, this code reads the tables through the data module and answers with a patch of
// the form (AlteracoesForm) that the window applies to its widgets; messages and questions reach
// the operator through the data module's dialog seam.

#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "data/resultado.h"
#include "workflow/fila.h"
#include "workflow/pesagem.h"

namespace qx {

class TDM;

// The vehicle fields plate entry reads (one VEICULO row), texts right-trimmed.
struct Veiculo {
    QString placa, placaUf, motorista, transportador, tipo, tara;
    QString codCliente, codFornecedor, placa2, ufPlaca2, placa3, ufPlaca3;
    double cargaEstimada = 0;
};

// One identification field of the form: a new value and/or a new enabled state; nothing when unset.
struct ValorCampo {
    std::optional<QString> valor;
    std::optional<bool> habilitado;
};

// The carrier as the editor shows it: name and maximum gross ("" when none above 0).
struct Transportador {
    QString codigo, nome, pesoBruto;
};

// Changes of the form, applied in this order: LimpaCampos when asked, then every set value and
// state, then the window's own steps named by the flags at the end.
struct AlteracoesForm {
    bool limpaCampos = false;
    ValorCampo placa, motorista, ufPlaca, data;
    ValorCampo cliente, nomeCliente, fornecedor, nomeFornecedor;
    ValorCampo transportador, nomeTransportador, pesoBrutoTransportador;
    ValorCampo produto, descricaoProduto;
    ValorCampo placa2, ufPlaca2, placa3, ufPlaca3;
    ValorCampo tara;
    std::optional<TipoPesagem> tipo;
    std::optional<bool> tipoHabilitado;
    std::optional<bool> taraFixa;            // "Fixa" checked
    std::optional<bool> taraSomenteLeitura;  // the tare editor's read-only state (manual form)
    std::optional<bool> brutoEditavel;
    std::optional<bool> placaSomenteLeitura, motoristaEditavel, seletorFormaHabilitado;
    std::optional<bool> visualizaImprimir;  // "Visualiza" and "Imprimir" enabled
    std::optional<bool> siloVisivel;        // silo editor, its label and description
    std::optional<QString> rotuloCargaEstimada;
    std::optional<bool> taraFixaPermitida;
    std::optional<QString> codigoFila;  // the queue entry taken up (CodigoFilaAtual)
    bool dataAgora = false;             // the date becomes now
    bool saidaForma = false;            // the weighing-form exit behaviour runs
    bool receberHabilitado = false;     // the receivable group is enabled ...
    bool configuraReceber = false;      // ... and set up (EnabledReceber)

    // Writes every set field of `depois` over this one (later steps win).
    void junta(const AlteracoesForm& depois);
};

// What the window does after the plate is left.
enum class AcaoPlaca {
    Nenhuma,          // nothing (not editing, an alteration, a short plate)
    Erro,             // a table could not be read; the message was shown, the form stays
    EditaVeiculo,     // open the registry in edit-plate mode on the plate, then focus the plate
    NaoCadastra,      // empty plate, driver and plate state, LimpaCampos, focus the plate
    CadastraVeiculo,  // LimpaCampos, CadastraVeiculo, focus driver, GaranteConexaoBalanca, focus plate
    FilaRecusada,     // FilaRecusada set and "Cancelar" run
    Preenche,         // apply `form`
};

// What the window knows when the plate is left.
struct ContextoPlaca {
    QString placa;
    bool gravarHabilitado = false;
    bool alterando = false;  // the ticket row is being altered
    TipoPesagem tipo = TipoPesagem::Carga;
    bool formaManual = false;  // the form selector shows "Manual"
    bool vindoDaFila = false;
    bool taraFixaPermitida = false;
};

struct ResultadoPlaca {
    AcaoPlaca acao = AcaoPlaca::Nenhuma;
    AlteracoesForm form;
    bool naFila = false;
    std::optional<EntradaFila> fila;
    std::optional<Veiculo> veiculo;
};

// An editor left: the normalised code to write back, or refused (message shown; the editor is emptied
// and keeps the focus).
struct SaidaEditor {
    bool aceito = true;
    QString codigo;
};

// The product editor's change: description and, for "Ticket" weighings, the unit price to take.
struct MudancaProduto {
    QString descricao;
    std::optional<double> valorUnitario;
};

// The client editor's change.
struct MudancaCliente {
    QString nome;
    std::optional<QString> produto;              // from the client's price table
    std::optional<Transportador> transportador;  // the client's carrier, proposed when none is filled
};

// The silo editor left.
struct SaidaSilo {
    bool aceito = true;
    QString descricao;
};

class EntradaPlaca {
public:
    explicit EntradaPlaca(TDM& dm) : m_dm(dm) {}

    // ---- Codes as the editors write them back ---------------------------------------
    static QString normalizaCliente(const QString& texto);        // right-aligned to 5 with blanks
    static QString normalizaTransportador(const QString& texto);  // zero-filled to 5
    QString normalizaProduto(const QString& texto) const;         // right-aligned to TamItem

    // ---- Tables ---------------------------------------------------------------------
    // The vehicle of a plate through the plate tag; nothing when not registered.
    Resultado<std::optional<Veiculo>> veiculo(const QString& placa);
    // The queue entry of a plate (FILA is small and packed at start-up; read directly here).
    Resultado<std::optional<EntradaFila>> entradaFila(const QString& placa);

    // ---- Plate ----------------------------------------------------------------------
    ResultadoPlaca saidaPlaca(const ContextoPlaca& ctx);
    // F8 on the plate: whether the registry opens in edit-plate mode (8 characters, registered).
    bool editaVeiculoF8(const QString& placa);
    // "Acoplado 01:" / "Acoplado 02:" left: false after "Placa inválida!" (empty the editor, keep focus).
    bool saidaAcoplado(const QString& texto);

    // ---- Parties ----------------------------------------------------------------------
    // The client status checks on a vehicle's client code: messages only.
    void verificaCliente(const QString& codigo);
    // The queue entry's driver, plate state, supplier, client and carrier with their names.
    AlteracoesForm preencheDaFila(const EntradaFila& fila);
    SaidaEditor saidaCliente(const QString& texto, bool gravarHabilitado);
    SaidaEditor saidaFornecedor(const QString& texto, bool gravarHabilitado);
    SaidaEditor saidaTransportador(const QString& texto, bool gravarHabilitado);
    QString nomeCliente(const QString& codigo);
    QString nomeFornecedor(const QString& codigo);
    Transportador transportador(const QString& codigo);
    // Client change while editing; `transportadorAtual` is the carrier editor's text.
    MudancaCliente mudancaCliente(const QString& codigo, const QString& transportadorAtual,
                                  const QString& produtoAtual, bool alterando, bool naFila);
    // SetProdutoTabelaPreco: nothing, an empty text (product emptied) or the one product of the table.
    std::optional<QString> produtoTabelaPreco(const QString& cliente, const QString& produtoAtual,
                                              bool alterando, bool naFila);

    // ---- Product ----------------------------------------------------------------------
    SaidaEditor saidaProduto(const QString& texto, const QString& cliente, TipoPesagem tipo,
                             bool gravarHabilitado);
    MudancaProduto mudancaProduto(const QString& texto, const QString& cliente, TipoPesagem tipo,
                                  bool gravarHabilitado, double valorUnitario);

    // ---- Weighing type ----------------------------------------------------------------
    AlteracoesForm cliqueTipo(TipoPesagem tipo, const std::optional<Veiculo>& veiculo,
                              bool gravarHabilitado) const;
    AlteracoesForm saidaTipo(TipoPesagem tipo, const QString& placa, bool gravarHabilitado);

    // ---- Silo -------------------------------------------------------------------------
    SaidaSilo saidaSilo(const QString& texto, bool naFila);
    // DescricaoSilo: "FORNO 1: SILO 3, BOX 2"; "" for a blank or unknown silo.
    QString descricaoSilo(const QString& codigo);

    // ---- Fixed tare -------------------------------------------------------------------
    AlteracoesForm cliqueTaraFixa(bool marcada, bool formaManual, bool gravarHabilitado) const;

    // Values kept between events.
    double cargaEstimada() const { return m_cargaEstimada; }
    const QString& taraVeiculo() const { return m_taraVeiculo; }
    bool naFila() const { return m_naFila; }
    void setNaFila(bool on) { m_naFila = on; }

    // One statement of the catalogue with its parameters: every row, or the failure.
    Resultado<std::vector<QSqlRecord>> consulta(
        const char* nome, std::initializer_list<std::pair<const char*, QVariant>> params);

private:
    ResultadoPlaca veiculoEncontrado(const ContextoPlaca& ctx, const Veiculo& v);
    ResultadoPlaca filaDaPlaca(const ContextoPlaca& ctx, const std::optional<Veiculo>& v,
                               const QString& placa);
    void preencheDoVeiculo(ResultadoPlaca& r, const ContextoPlaca& ctx, const Veiculo& v);
    void partesDoVeiculo(ResultadoPlaca& r, const Veiculo& v, TipoPesagem tipo);
    AlteracoesForm clienteDoVeiculo(const QString& codigo);
    Transportador transportadorComPeso(const QString& codigo);
    // The first column of the first row, "" when none or on failure (a failure is shown).
    QString primeiroValor(const char* nome, std::initializer_list<std::pair<const char*, QVariant>> params);
    void mostraFalha(const QString& mensagem);

    TDM& m_dm;
    double m_cargaEstimada = 0;
    QString m_taraVeiculo;
    bool m_naFila = false;
};

// TIPO of the vehicle to the weighing type; nothing for other values.
std::optional<TipoPesagem> tipoDoVeiculo(const QString& tipo);

}  // namespace qx
