/*
 * Holds the main window's fixed command table, one row per command. Each row gives an act… object
 * name, a tab and a group name, a caption, two more texts that are often empty, an EfeitoComando,
 * a string argument and a boolean. The table is built once, and every caller reads the same rows.
 */
#include "app/comandos.h"

namespace qx {

// The first call builds the vector. Every later call returns a reference to that same vector,
// which lives until the program ends. Callers may keep the reference, but since it is const they
// can never change a row.
const std::vector<Comando>& comandosPrincipal() {
    using E = EfeitoComando;
    // The first field is the command's object name, matching the command names that the
    // access-control rights store per user and profile (UCCompName). Renaming a row therefore
    // detaches it from rights already granted. For Cadastro rows the argument is a name
    // abreCadastro accepts ("veiculo", "especie", "checklist"); any other string there makes
    // abreCadastro open nothing and answer false. Erp, Relatorio and Estilo rows carry their own
    // argument strings, and the remaining rows leave it empty. A new command needs a row here with
    // an object name not used by any other row.
    static const std::vector<Comando> lista = {
        {"actProduto", "tabCadastro", "grpCadastro", "Produto", "", "", E::Erp, "16", false},
        {"actCliente", "tabCadastro", "grpCadastro", "Cliente", "", "", E::Erp, "14", false},
        {"actFornecedor", "tabCadastro", "grpCadastro", "Fornecedor", "", "", E::Erp, "15", false},
        {"actTransportador", "tabCadastro", "grpCadastro", "Transportador", "", "", E::Erp, "18", false},
        {"actVeiculos", "tabCadastro", "grpCadastro", "Veículos", "Cadastro de Veiculos",
         "Formulário de Cadastro de Veículo", E::Cadastro, "veiculo", false},
        {"actEspecie", "tabCadastro", "grpCadastro", "Espécie", "", "", E::Cadastro, "especie", false},
        {"actTicketPesagem", "tabCadastro", "grpBalanca", "Ticket  &Pesagem",
         "Cadastro de Tickets de Pesagem", "Formulário de Pesagem", E::TicketPesagem, "", false},
        {"actCheckList", "tabCadastro", "grpBalanca", "Check-List Carregamento", "",
         "Check-List de Carregamento", E::Cadastro, "checklist", false},
        {"actNFePedidos", "tabCadastro", "grpNotaFiscal", "NFe (Pedidos)", "", "", E::Erp, "639", false},
        {"actTicketNF", "tabCadastro", "grpNotaFiscal", "Ticket", "", "", E::Erp, "640", false},
        {"actSair", "tabCadastro", "grpSair", "&Sair Sistema", "Finaliza o Sistema", "", E::Sair, "", true},
        {"actMovGeral", "tabRelatorio", "grpRelatorios", "Movimentação &Geral", "Relatório de Pesagem Mensal",
         "Relatório Movimentação Mensal", E::Relatorio, "movMensal", false},
        {"actMovVeiculoFornecedor", "tabRelatorio", "grpRelatorios", "Mov. Veículo / Fornecedor ",
         "Relatório de Pesagem por Veiculo", "Relatório Movimentação por Veiculo", E::Relatorio,
         "movVeiculoFornecedor", false},
        {"actMovVeiculoCliente", "tabRelatorio", "grpRelatorios", "Mov. Veículo / Cliente",
         "Movimentação de Veiculos por Cliente", "Rel Movimentação de Veiculos por Cliente", E::Relatorio,
         "movVeiculoCliente", false},
        {"actMovData", "tabRelatorio", "grpRelatorios", "Movimentação por &Data", "Movimentação por Data",
         "Relatório Movimentação por Data", E::Relatorio, "movData", false},
        {"actMovDiarias", "tabRelatorio", "grpRelatorios", "Movimentação Diarias",
         "Relatório Movimentação Diárias", "Relatório Movimentação Diárias", E::Relatorio, "movDiarias",
         false},
        {"actMovClienteSilo", "tabRelatorio", "grpRelatorios", "Movimentação Cliente/Silo",
         "Movimentação Cliente Por Silo", "Relatório Movimentação Cliente Por Silo", E::Relatorio,
         "clienteSilo", false},
        {"actRelTicket", "tabRelatorio", "grpRelatorios", "Ticket de Pesagem", "",
         "Relatório de Ticket de Pesagem", E::Relatorio, "ticketPesagem", false},
        {"actSobre", "tabFerramentas", "grpUtilitarios", "&Sobre Sistema", "Informações do Sistema",
         "Informação sobre o sistema.", E::Sobre, "", false},
        {"actAjuda", "tabFerramentas", "grpUtilitarios", "Ajuda", "Guia do operador e wiki de suporte",
         "Ajuda do sistema.", E::Ajuda, "", false},
        {"actTesteComunicacao", "tabFerramentas", "grpUtilitarios", "Teste Comunicação", "Testar Comunicação",
         "Testando comunicação.", E::TesteComunicacao, "", false},
        {"actConfiguracoes", "tabFerramentas", "grpUtilitarios", "&Configurações",
         "Configurações da Porta Serial", "Formulário de Configuraçãos da Porta Serial", E::Configuracoes, "",
         false},
        {"actTrilhaAuditoria", "tabFerramentas", "grpUtilitarios", "Trilha de Auditoria",
         "Trilha de auditoria dos tickets e das taras", "Trilha de Auditoria.", E::Auditoria, "", false},
        {"actAlterarSenha", "tabFerramentas", "grpUtilitarios", "Alterar Senha", "Alterar Senha", "",
         E::Acesso, "", false},
        {"actConfigurarUsuarios", "tabFerramentas", "grpUtilitarios", "Configurar Usuários",
         "Configuração do Usuário", "", E::Acesso, "", false},
        {"actLogoff", "tabFerramentas", "grpUtilitarios", "Logoff", "Realizar Lofoff", "", E::Acesso, "",
         false},
        {"actSilver", "tabFerramentas", "grpEstilos", "Silver", "", "", E::Estilo, "1", true},
        {"actObisidian", "tabFerramentas", "grpEstilos", "Obisidian", "", "", E::Estilo, "2", true},
        {"actLuna", "tabFerramentas", "grpEstilos", "Luna", "", "", E::Estilo, "0", true},
    };
    // Rows come back in the order written above, grouped by tab ("tabCadastro", "tabRelatorio",
    // "tabFerramentas") and then by group. Any caller iterating the vector sees them in that
    // sequence, so inserting a row moves every row after it.
    return lista;
}

}  // namespace qx
