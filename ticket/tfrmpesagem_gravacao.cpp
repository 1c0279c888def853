// TfrmPesagem: the queue tab and the ticket save.
#include "ticket/tfrmpesagem.h"
#include "ui_tfrmpesagem.h"

// Connects the queue tab and the save; called once while the window is created, before its first ticket.
void TfrmPesagem::iniciaGravacao() {}

// Until the save is in place "Gravar" says so, and the ticket stays in edit.
void TfrmPesagem::btnGravarClick() {
    if (!m_ui->btnGravar->isEnabled()) return;
    m_dialogs.atencao(qx::kMsgGravarIndisponivel);
}

// A ticket with a receivable cannot reach "Excluir" (showing it disables the command), so there is none to
// delete until the save writes receivables.
void TfrmPesagem::excluiReceber() {}
