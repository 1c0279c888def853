#pragma once
// TfrmCheckList, "Check-List de Carregamento": the inspection of a truck and its product before loading,
// one SICHKLIST.DBF row per weighing ticket. The main window opens it for maintenance; the ticket window
// opens it for its ticket, and the window edits that ticket's checklist or starts it.

#include <memory>

#include "registry/janelacadastro.h"
#include "reports/saida.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TDBEditPesquisa;

class TfrmCheckList : public JanelaCadastro {
    Q_OBJECT
public:
    // ticket: the ticket number handed over by the ticket window; empty for plain maintenance.
    explicit TfrmCheckList(qx::TDM& dm, QWidget* parent = nullptr, const QString& ticket = {});

    QLineEdit *edtCodigo, *edtTicket, *edtData, *edtHora, *edtPlaca, *edtMotorista, *edtTpVeiOu, *edtEstCarOu,
        *edtObsVeic, *edtEspProOu, *edtColCalOu, *edtObsPro, *edtNomeTransp, *edtDescProduto;
    QComboBox *cbbTipoVei, *cbbEstCar, *cbbCarForr, *cbbVeiAprov, *cbbEspPro, *cbbColCalcar, *cbbEstadoCol,
        *cbbGranulomet, *cbbSituacBal, *cbbMatConfer, *cbbSemUmid, *cbbPesConfer;
    TDBEditPesquisa *edtTransp, *edtProduto;
    QPushButton* btnImprimir;

    // The ticket link: the ticket's plate, product, carrier, driver and species into a new checklist.
    void preencheInformacoesTicket();

protected:
    void showEvent(QShowEvent* e) override;
    void mostraRegistro() override;

private:
    void criaEditores();
    void ligaNavegador();
    void abrePeloTicket();
    void outraResposta(QComboBox* seletor, int outro, QLineEdit* texto);
    bool ticketJaTemCheckList();
    void gravaEditoresGuardandoPlaca();

    QString m_ticket;
    bool m_ativado = false;
    // Where the printed form goes: the preview window (tests put a double here).
    std::unique_ptr<qx::rel::SaidaRelatorio> m_saida;

public:
    void setSaida(std::unique_ptr<qx::rel::SaidaRelatorio> saida) { m_saida = std::move(saida); }
};
