/*
 * Builds the fixed list of main-window commands that the access control works with. Each entry
 * pairs a QAction object name, which keys that command's rows of rights, with the caption shown
 * for it. The list is rebuilt on each call, in the order written here. The entries for password
 * change, user setup and logoff take their captions from the inline helpers in the header, so
 * those captions are defined once. The installer turns these names into the administrator's set of
 * rights, so a command left out here gets no right from it.
 */
#include "access/comandosprincipal.h"

namespace qx {

// A new command needs a row whose name equals its QAction's objectName exactly. The operator demo
// list in instalacao.cpp takes its names from this same set. As in QAction captions, an ampersand
// marks the keyboard accelerator.
QList<ComandoPrincipal> comandosControleAcesso() {
    return {
        {QStringLiteral("actProduto"), QStringLiteral("Produto")},
        {QStringLiteral("actCliente"), QStringLiteral("Cliente")},
        {QStringLiteral("actFornecedor"), QStringLiteral("Fornecedor")},
        {QStringLiteral("actTransportador"), QStringLiteral("Transportador")},
        {QStringLiteral("actVeiculos"), QStringLiteral("Veículos")},
        {QStringLiteral("actEspecie"), QStringLiteral("Espécie")},
        {QStringLiteral("actTicketPesagem"), QStringLiteral("Ticket  &Pesagem")},
        {QStringLiteral("actCheckList"), QStringLiteral("Check-List Carregamento")},
        {QStringLiteral("actNFePedidos"), QStringLiteral("NFe (Pedidos)")},
        {QStringLiteral("actTicketNF"), QStringLiteral("Ticket")},
        {QStringLiteral("actSair"), QStringLiteral("&Sair Sistema")},
        {QStringLiteral("actMovGeral"), QStringLiteral("Movimentação &Geral")},
        {QStringLiteral("actMovVeiculoFornecedor"), QStringLiteral("Mov. Veículo / Fornecedor ")},
        {QStringLiteral("actMovVeiculoCliente"), QStringLiteral("Mov. Veículo / Cliente")},
        {QStringLiteral("actMovData"), QStringLiteral("Movimentação por &Data")},
        {QStringLiteral("actMovDiarias"), QStringLiteral("Movimentação Diarias")},
        {QStringLiteral("actMovClienteSilo"), QStringLiteral("Movimentação Cliente/Silo")},
        {QStringLiteral("actRelTicket"), QStringLiteral("Ticket de Pesagem")},
        {QStringLiteral("actSobre"), QStringLiteral("&Sobre Sistema")},
        {QStringLiteral("actTesteComunicacao"), QStringLiteral("Teste Comunicação")},
        {QStringLiteral("actConfiguracoes"), QStringLiteral("&Configurações")},
        {QStringLiteral("actTrilhaAuditoria"), QStringLiteral("Trilha de Auditoria")},
        {QStringLiteral("actAlterarSenha"), legendaAlterarSenha()},
        {QStringLiteral("actConfigurarUsuarios"), legendaConfigurarUsuarios()},
        {QStringLiteral("actLogoff"), legendaLogoff()},
        {QStringLiteral("actSilver"), QStringLiteral("Silver")},
        {QStringLiteral("actObisidian"), QStringLiteral("Obisidian")},
        {QStringLiteral("actLuna"), QStringLiteral("Luna")},
    };
}

}  // namespace qx
