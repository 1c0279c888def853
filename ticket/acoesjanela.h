#pragma once
// The ticket window's printing and e-mail: the report layer (ticket, loading order, PDF) and the e-mail
// layer (client and supplier), reached from the window's commands ("Visualiza", "Imprimir", "Envio
// E-mail") and from the save's and the queue's moments (AcoesPesagem). Every command acts on the ticket
// the form shows.

#include <QObject>
#include <memory>

#include "workflow/acoespesagem.h"

class TfrmPesagem;

namespace qx {
class EmailTicket;
namespace rel {
class ImpressaoTicket;
class SaidaRelatorio;
struct ContextoTicket;
}  // namespace rel
}  // namespace qx

class AcoesJanela : public QObject, public qx::AcoesPesagem {
    Q_OBJECT
public:
    // saida: where reports go (the preview window and the printer system in the program).
    AcoesJanela(TfrmPesagem& janela, std::unique_ptr<qx::rel::SaidaRelatorio> saida);
    ~AcoesJanela() override;

    // What the form shows, for the report layer; ticket replaces the number when given.
    qx::rel::ContextoTicket contexto(const QString& ticket = {}) const;

    // The window's commands.
    void visualiza();
    void imprime();
    void enviaEmail();

    // AcoesPesagem
    void imprimeTicket(const QString& ticket) override;
    void enviaEmailFornecedor(const QString& ticket) override;
    void geraNota(const QString& ticket) override;
    void imprimeOrdemCarregamento(const QString& codigoFila) override;

    qx::rel::ImpressaoTicket& impressao() { return *m_impressao; }

private:
    void impressaoConcluida(const QString& ticket, bool ok);
    void limpaAcoplados();
    qx::EmailTicket& email(const QString& ticket);

    TfrmPesagem& m_janela;
    std::unique_ptr<qx::rel::SaidaRelatorio> m_saida;
    std::unique_ptr<qx::rel::ImpressaoTicket> m_impressao;
    std::unique_ptr<qx::EmailTicket> m_email;
    QString m_ticketEmail;  // the ticket the e-mail's PDF is written for
};
