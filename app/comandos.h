#pragma once
// The commands of the main window, one row each: where it sits in the ribbon, its caption and hint, the
// status text shown before its window opens and what it does. The main window turns every row into one
// QAction named after the row's id, so that rights can later be attached to each command by that name.

#include <vector>

namespace qx {

enum class EfeitoComando {
    Erp,            // launches an ERP option
    Janela,         // opens a window of the system not built yet: the command stays disabled
    TicketPesagem,  // the ticket window
    Cadastro,       // a record window of the registries: valor is "veiculo", "especie" or "checklist"
    Relatorio,      // a report window: valor names it (reports/ui/abrerelatorio.h)
    TesteComunicacao,
    Configuracoes,
    Sobre,
    Auditoria,  // the audit trail's window
    Ajuda,      // the help window: every user has it, it is not a right
    Estilo,
    Acesso,  // the access-control pack's commands: disabled until it is in place
    Sair,
};

struct Comando {
    const char* id;     // the QAction's object name
    const char* aba;    // object name of the ribbon tab
    const char* grupo;  // object name of the group box in that tab
    const char* legenda;
    const char* dica;
    const char* status;  // status panel 3 before the window opens; empty: unchanged
    EfeitoComando efeito;
    const char* valor;  // ERP option, the style "0", "1", "2", the record or report window
    bool acessoRapido;  // also in the quick-access toolbar
};

const std::vector<Comando>& comandosPrincipal();

}  // namespace qx
