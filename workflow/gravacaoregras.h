#pragma once
// The ticket save's decisions as plain values: the form as the save sees it, the field checks, the
// weighing decision of every weighing type, form and queue setting, and the final status. No tables here
// (gravacao.h writes them) and no widgets (the window fills FormularioGravacao and applies the outcome).

#include <QDate>
#include <QString>
#include <optional>

#include "workflow/pesagem.h"

namespace qx {

// Where the window puts the focus after a refusal.
enum class FocoPesagem {
    Nenhum,
    Placa,
    Produto,
    Silo,
    Acoplamento1,
    Acoplamento2,
    Cliente,
    Vencimento,
    ValorUnitario,
    Quantidade,
    Tara,
    Bruto,
    FormaPesagem,
    Especie
};

// The ticket form as "Gravar" reads it.
struct FormularioGravacao {
    int tipo = 0;  // weighing type 0..4 (values above 4 pass the weighing decision)
    FormaPesagem forma = FormaPesagem::Manual;
    double tara = 0, bruto = 0;            // T and G (empty editors are 0)
    QString pesoAoVivo;                    // S: the live-weight text
    QString status = QStringLiteral("A");  // "A", "P" ("C" only on stored tickets)
    bool taraFixa = false;                 // the fixed-tare box
    QDate data;                            // the date editor
    QString numeroTicket;                  // "Nº do Ticket:"
    QString placa, ufPlaca, placa2, ufPlaca2, placa3, ufPlaca3;
    QString produto, cliente, fornecedor, transportadora;
    double pesoMaxTransportador = 0;  // "Peso Bruto:" beside the carrier
    QString motorista, obs;
    int especie = 0;
    QString qtdEspecie;
    QString silo;              // silo editor
    bool siloVisivel = false;  // silo editor shown
    // Receivable group of a "Ticket" weighing.
    bool receberHabilitado = false;
    QDate vencimento;
    double valorUnitario = 0, quantidade = 0, valorTitulo = 0;
    QString codDoc = QStringLiteral("199");
    // Mode.
    bool alterando = false;  // the ticket row is in edit state ("Alterar")
    QString codigoFilaAtual;
    bool vindoDaFila = false;
};

// The settings the save follows.
struct ConfigPesagem {
    bool filaPesagem = true, controleSilo = false, balancaNF = false, ordemCarregamento = false;
    bool enviaEmailFornecedor = false;  // EnviarEmailTicketFornecedor "S"
    QString loteAtual;
    QString gerador;  // the ticket layout key
    int tamItem = 5;
};

// A refusal: its message (empty: silent) and the focus.
struct Recusa {
    QString mensagem;
    FocoPesagem foco = FocoPesagem::Nenhum;
};

// The live weight read as an integer; nullopt when the text is not a whole number (empty reads 0).
std::optional<qint64> lePesoAoVivo(const QString& texto);

// ValidaCampos: the first failing check, or nullopt when the form passes.
std::optional<Recusa> validaCampos(const FormularioGravacao& f, const ConfigPesagem& c);

// ProcessaPesagem's choice.
enum class AcaoPesagem {
    Recusa,     // false: the save ends, nothing written (message when there is one)
    Segue,      // true with nothing done: the no-queue steps follow
    Enfileira,  // EnviaParaFila with pesoFila
    Completa    // net check, carrier confirmation, IncluiPesagem
};

struct DecisaoPesagem {
    AcaoPesagem acao = AcaoPesagem::Segue;
    Recusa recusa;
    double tara = 0, bruto = 0;    // T and G after the decision (T := S, G := S)
    double pesoFila = 0;           // the first-weighing weight to queue
    bool avisoIncompleta = false;  // "Pesagem incompleta, ..." before queueing
    bool mostraEnviado = true;     // "Veículo enviado para fila de pesagem!" after queueing
};

// The weighing decision of every type, form and queue setting. q: the plate has a queue entry.
DecisaoPesagem decidePesagem(const FormularioGravacao& f, bool filaPesagem, bool q, qint64 pesoAoVivo);

// Whether this save decreases the silo balance: ControleSilo and type 0.
bool atualizaSilo(const FormularioGravacao& f, const ConfigPesagem& c);

// The provisional status of step 2: "A" when T or G is not 0, "P" when both are 0.
QString statusProvisorio(double tara, double bruto);
// The final status of step 5 applied to the form's status (only "A" becomes "P").
QString statusFinal(const FormularioGravacao& f, const ConfigPesagem& c, bool q, qint64 pesoAoVivo);

// Codes as stored: trimmed and right-aligned with blanks to width.
QString alinhaCodigo(const QString& codigo, int largura = 5);

// Messages of the save.
namespace msg {
inline const QString pesoLiquido = QStringLiteral("O Peso Líquido deve ser maior que zero!");
inline const QString enviadoFila = QStringLiteral("Veículo enviado para fila de pesagem!");
inline const QString incompleta =
    QStringLiteral("Pesagem incompleta, o veículo será enviado para a fila de pesagem!");
inline const QString imprimeTicket = QStringLiteral("Deseja  Imprimir o Ticket de Pesagem?");
inline const QString imprimeTicketNF = QStringLiteral("Deseja Imprimir o Ticket de Pesagem?");
inline const QString siloNaoEncontrado = QStringLiteral("Silo não encontrado, pesagem não registrada!");
inline const QString siloSemSaldo =
    QStringLiteral("Silo não possui capacidade suficiente para este carregamento");
inline const QString erroInclusao = QStringLiteral("Erro ao incluir uma pesagem.");
inline const QString semTitulo =
    QStringLiteral("Está Pesagem é Ticket, porém não existe Título a Receber! Contate o Suporte. ");
inline const QString pesoVazio = QStringLiteral("Peso Vazio!");
inline const QString erroFila = QStringLiteral("Erro na Tabela Fila.dbf!!!");
}  // namespace msg

}  // namespace qx
