#pragma once
// Decisions of the ticket window as plain values: the command bar states, which ticket fields the
// identification and edit switches enable, what clearing and showing a ticket put in the form, the
// receivable group and its title value, the weighing-type mapping of a stored ticket and the widths of the
// bar. The window applies these to its widgets and keeps no rule of its own.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "workflow/pesagem.h"

namespace qx {

// The window's modes.
enum class ModoPesagem { Navegando, Incluindo, DaFila, Alterando };

// Buttons of the first tab's command bar.
enum class Botao {
    Incluir,
    Gravar,
    Alterar,
    Cancelar,
    Excluir,
    Primeiro,
    Anterior,
    Proximo,
    Ultimo,
    Visualizar,
    CheckList,
    Imprimir,
    GeraNota,
    EnvioEmail,
    Fechar,
};
inline constexpr int kQuantosBotoes = int(Botao::Fechar) + 1;

// Where the current row of the ticket view stands.
struct PosicaoVista {
    bool temLinha = false;  // the view has a current row
    bool inicio = true;     // no row before it
    bool fim = true;        // no row after it
};

struct BarraPesagem {
    std::array<bool, kQuantosBotoes> habilitado{};
    bool placasEditaveis = false;     // trailer plates and their states
    bool codigosHabilitados = false;  // client, supplier, product and carrier (state 1 only)
    bool operator[](Botao b) const { return habilitado[size_t(b)]; }
    bool& operator[](Botao b) { return habilitado[size_t(b)]; }
};

// ConfiguraBotoes: the bar for states 1 to 5 from the bar as it is. tabelaTemLinhas: the ticket table has a
// row (for "Visualiza" and "Imprimir"); semLote: no lot of today under lot control, "Incluir" and "Alterar"
// stay off until the window is opened again with a lot.
BarraPesagem configuraBotoes(int estado, const BarraPesagem& atual, const PosicaoVista& pos,
                             bool tabelaTemLinhas, bool semLote = false);
// The bar when the window opens (step 6): with rows everything as after a cancel; without, only
// "Incluir" and close.
BarraPesagem barraInicial(const PosicaoVista& pos, bool tabelaTemLinhas, bool semLote);

// Navigation commands on the bar: which buttons change after a move to pos.
BarraPesagem barraAposNavegar(const BarraPesagem& atual, const PosicaoVista& pos);

// Width shared by every bar button: 57 with the checklist and invoice buttons both visible, 60 with one,
// 63 with neither.
int larguraBotoes(bool checkListVisivel, bool geraNotaVisivel);

// Fields of the first tab that the switches act on.
enum class Campo {
    Data,
    Hora,
    NumeroTicket,
    Status,
    TipoPesagem,
    Placa,
    UfPlaca,
    Placa2,
    UfPlaca2,
    Placa3,
    UfPlaca3,
    Motorista,
    Cliente,
    NomeCliente,
    Fornecedor,
    NomeFornecedor,
    Transportadora,
    NomeTransportadora,
    PesoMaximo,
    Produto,
    DescricaoProduto,
    Especie,
    Quantidade,
    Silo,
    DescricaoSilo,
    Tara,
    Bruto,
    Liquido,
    TipoDocumento,
    Vencimento,
    ValorUnitario,
    ValorTitulo,
    Obs,
    HabilitaPesquisa,
};
inline constexpr int kQuantosCampos = int(Campo::HabilitaPesquisa) + 1;

// One change of a field: enabled and/or read-only (a selector has no read-only: the window disables it).
struct AjusteCampo {
    Campo campo;
    std::optional<bool> habilitado;
    std::optional<bool> somenteLeitura;
};
using AjustesCampos = QList<AjusteCampo>;  // applied in order

AjustesCampos habilitaIdentificacao(bool on);
AjustesCampos habilitaEdicao(bool on);

// The ticket form as the window shows it (texts as in the editors).
struct FormularioPesagem {
    QString numeroTicket, data, hora;
    QString status = QStringLiteral("A");
    int tipo = 0;  // TipoPesagem value, also one the mode does not offer
    QString placa, ufPlaca, placa2, ufPlaca2, placa3, ufPlaca3, motorista;
    QString cliente, nomeCliente, fornecedor, nomeFornecedor, transportadora, nomeTransportadora, pesoMaximo;
    QString produto, descricaoProduto;
    int especie = 0;  // selector item value
    QString quantidade = QStringLiteral("1");
    QString silo, descricaoSilo;
    QString tara, bruto, liquido;
    QString tipoDocumento, vencimento, valorUnitario, valorTitulo;
    QString obs;
    bool siloVisivel = true;
    bool operator==(const FormularioPesagem&) const = default;
};

// The identification box and the rest of the first tab's ticket fields, as the window shows them: read
// and written as one value.
class VisaoIdentificacao {
public:
    virtual ~VisaoIdentificacao() = default;
    virtual FormularioPesagem formulario() const = 0;
    virtual void aplicaFormulario(const FormularioPesagem& f) = 0;
};

// LimpaCampos: the form emptied (date, number, plate and type stay); the silo only with silo control.
FormularioPesagem limpaCampos(const FormularioPesagem& atual, bool controleSilo);

// The weighing type of a stored TIPCARGA as the window shows it, and whether the silo stays visible.
struct TipoMostrado {
    TipoPesagem tipo;
    bool siloVisivel;
};
TipoMostrado tipoMostrado(const QString& tipCarga);

// Names the form shows beside the codes; the window's implementation reads the tables.
class NomesPesagem {
public:
    virtual ~NomesPesagem() = default;
    virtual QString nomeCliente(const QString& codigo) = 0;
    virtual QString nomeFornecedor(const QString& codigo) = 0;
    virtual QString nomeTransportadora(const QString& codigo) = 0;
    virtual QString pesoMaximoTransportadora(const QString& codigo) = 0;
    virtual QString descricaoProduto(const QString& codigo) = 0;
    virtual QString descricaoSilo(int codigo) = 0;
};

// MostraPesagem: the form for a stored ticket (names looked up; silo shown only with silo control and a
// type other than "DESCARGA").
FormularioPesagem mostraPesagem(const Pesagem& p, NomesPesagem& nomes, bool controleSilo);

// Weights as the editors show them: whole kilograms, no grouping ("12500"); and back (blank or bad is 0).
QString textoPeso(double kg);
double pesoDeTexto(const QString& texto);
// Net weight while editing: gross minus tare.
QString liquidoDe(const QString& tara, const QString& bruto);

// Money as the receivable editors show it ("1.000,00") and back.
QString textoValor(double v);
std::optional<double> valorDeTexto(const QString& texto);

// Receivable group ("Receber:", EnabledReceber).
struct Receber {
    bool grupoHabilitado = false, vencimentoHabilitado = false, valorUnitarioHabilitado = false;
    bool precoFixoVisivel = false;
    QString tipoDocumento, vencimento, valorUnitario, valorTitulo;
    bool operator==(const Receber&) const = default;
};
// precoVenda: the item's sale price when the product is found (asked only for type 4 with a product).
Receber enabledReceber(TipoPesagem tipo, const QDate& dataTicket, const QString& codProduto, bool balancaNF,
                       const std::optional<double>& precoVenda, const Receber& atual);
// Title value: the unit price with "Preço Fixo", else net / 1000 x unit price; nullopt when it cannot be
// computed (the value then stays as it was).
std::optional<QString> valorTitulo(const QString& liquido, const QString& valorUnitario, bool precoFixo);

// The product code as the item table keys it: right-aligned with blanks to the item code width.
QString codigoItem(const QString& codigo, int tamItem);
// The client, supplier and carrier codes as the ERP keys them: right-aligned with blanks to 5.
QString codigoCadastro(const QString& codigo);

// The species selector: from SESPECIE (value CODIGO_ESP - 1) when the company uses it and the table has
// rows, else the fixed list. avisoFixas: the company uses the table but it is empty.
struct ItemEspecie {
    int valor;
    QString legenda;
};
struct ListaEspecies {
    QList<ItemEspecie> itens;
    bool avisoFixas = false;
};
struct LinhaEspecie {
    int codigo;
    QString nome;
};
ListaEspecies listaEspecies(const QString& cfgCadEsp, const QList<LinhaEspecie>& linhas);
inline const QString kMsgEspeciesFixas = QStringLiteral(
    "Está marcado no cadastro de Empresa Utilização de Espécie. Porém não foi encontrado nenhum registro.\r "
    "Será usado espécies fixas!");

// The weighing-type selector's items (value, caption) for the mode.
QList<ItemEspecie> listaTipos(bool balancaNF);

// "Excluir" keeps the row, cancelled, for this one company (its tax id); every other company deletes it.
bool excluirCancela(const QString& empresaCNPJ);

// Messages of the window.
inline const QString kMsgAlterarComNota =
    QStringLiteral("Não é permitido alterar um Ticket com Nota Fiscal já emitida para ele!");
inline const QString kMsgExcluirComNota =
    QStringLiteral("Não é permitido excluir um Ticket com Nota Fiscal já emitida para ele!");
inline const QString kMsgConfirmaCancelar = QStringLiteral("Deseja realmente cancelar esta Operação?");
inline const QString kMsgConfirmaExcluir =
    QStringLiteral("Deseja realmente EXCLUIR este registro de Pesagem?");
inline const QString kMsgConfirmaFechar =
    QStringLiteral("Deseja realmente cancelar a operação e fechar a pesagem?");
inline const QString kMsgSemLote =
    QStringLiteral("Não existe lote de pesagem para o dia de hoje. Favor inserir um lote.");
inline const QString kMsgErroTabelaPesagem = QStringLiteral("Erro Tabela de Pesagem: ");
inline const QString kMsgErroCarregar = QStringLiteral("Erro ao Carregar.\r");

}  // namespace qx
