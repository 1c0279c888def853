#pragma once
// The ticket save ("Gravar"): the weighing decision, the queue, and a new ticket stored as one unit
// (silo balance, ticket row, receivable, queue entry), written in that order and undone in reverse order
// when a later write fails. Each step is noted in the station's save journal (diariogravacao.h) so that a
// save cut by a crash is finished or undone at the next start (gravacaorecupera.h).
//
// The window fills a FormularioGravacao, calls btnGravarClick and applies the outcome (the browsing
// state, the tail's widget steps, MostraPesagem, the focus). The operator is reached through the data
// module's dialogs; printing, e-mail, invoice and loading orders through AcoesPesagem.
//
// For the ticket window's "Excluir" of a "Ticket" weighing: excluiTicket removes ticket and receivable
// together.

#include <QString>
#include <functional>

#include "data/resultado.h"
#include "workflow/gravacaoregras.h"

namespace qx {

class AcoesPesagem;
class DiarioGravacao;
class TDM;

// The writes of a new ticket, for observers (the crash tests stop the process after each).
enum class EtapaGravacao { Iniciada, SiloBaixado, SiloMarcado, TicketGravado, TituloGravado, FilaExcluida };

struct DesfechoGravacao {
    enum class Fim {
        Parou,    // refused or stopped early: the form keeps its values and mode
        Alterou,  // an altered ticket was written (step 7)
        Concluiu  // the save reached its tail: the form goes back to browsing
    };
    Fim fim = Fim::Parou;
    FocoPesagem foco = FocoPesagem::Nenhum;
    QString ticket;                 // the ticket stored by this save, when one was
    QString codigoFila;             // the queue entry written by this save, when one was
    FormularioGravacao formulario;  // the form as the save left it (weights, status, ticket number)
};

class GravacaoPesagem {
public:
    GravacaoPesagem(TDM& dm, AcoesPesagem& acoes, DiarioGravacao* diario);
    // The settings of the data module; the lot and layout key are the window's.
    static ConfigPesagem configDe(const TDM& dm, const QString& loteAtual, const QString& gerador = {});

    ConfigPesagem config;
    std::function<void(EtapaGravacao)> aposEtapa;

    DesfechoGravacao btnGravarClick(FormularioGravacao f);
    bool confirmaPesoTransportador(const FormularioGravacao& f);
    // IncluiPesagem with the queue deletion of the same save (excluiFila) as one unit; false when the ticket
    // was not stored (the message shown, every write of the unit undone).
    bool incluiPesagem(FormularioGravacao& f, double bruto, double liquido, double tara, bool excluiFila,
                       QString* ticket = nullptr);
    // AlteraPesagem: the altered fields into the stored ticket.
    Sucesso alteraPesagem(const FormularioGravacao& f);
    // AtualizaReceber mode 1 (after an alteration); the missing receivable's message when there is none.
    void atualizaReceberAlteracao(const FormularioGravacao& f);
    // "Excluir": the ticket row and, for a "Ticket" weighing, its receivable, both or neither. The row is
    // kept with status "C" instead where the company cancels tickets rather than deleting them.
    Sucesso excluiTicket(const QString& ticket);

private:
    bool processaPesagem(FormularioGravacao& f, DesfechoGravacao& d, qint64 s, bool q);
    bool completa(FormularioGravacao& f, DesfechoGravacao& d, bool q);
    bool enfileira(FormularioGravacao& f, DesfechoGravacao& d, const DecisaoPesagem& dec);
    void perguntaImpressao(const QString& ticket, const QString& pergunta);
    struct Unidade;
    TDM& m_dm;
    AcoesPesagem& m_acoes;
    DiarioGravacao* m_diario;
};

}  // namespace qx
