#pragma once
// TfrmCadVeiculo, "Cadastro de Veículos": the trucks known to the scale house (VEICULO.DBF) with
// their plates, type, usual client, supplier and carrier, fixed tare and load figures. The main window
// opens it for plain maintenance; the ticket window opens it to edit the vehicle of a plate or to
// register a new plate, and it closes itself after that record is saved or cancelled.

#include "registry/janelacadastro.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TDBEditPesquisa;

class TfrmCadVeiculo : public JanelaCadastro {
    Q_OBJECT
public:
    enum class Modo { Normal, AlteraPlaca, IncluiPlaca };

    TfrmCadVeiculo(qx::TDM& dm, QWidget* parent = nullptr, Modo modo = Modo::Normal,
                   const QString& placa = {});
    ~TfrmCadVeiculo() override;

    Modo modo() const { return m_modo; }
    // True once a record was saved in this window (the ticket window reads the vehicle again).
    bool gravou() const { return m_gravou; }

    QLineEdit *edtCodigo, *edtPlaca, *edtNome, *edtAno, *edtMarca, *edtCargaEst, *edtCargaMax, *edtTara,
        *edtMotorista, *edtPlaca2, *edtPlaca3;
    QComboBox *cbbUF, *cbbTipo, *cbbUF2, *cbbUF3;
    TDBEditPesquisa *edtTransp, *edtCliente, *edtFornecedor;
    QLineEdit *edtNomeTransp, *edtNomeCliente, *edtNomeFornecedor;
    QLabel* lblTara;

    // The insert-plate mode's code: the largest code plus one, zero-filled to 5 ("00000" when empty).
    QString proximoCodigo();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    void mostraRegistro() override;

private:
    void criaEditores();
    void ligaNavegador();
    void aplicaModo();
    void cbbTipoExit();
    void aplicaTipo(bool limpa);
    bool validaGravacao();
    bool placaDuplicada();
    QString placaEditada(QLineEdit* editor, const char* campo);
    void registraTara();

    Modo m_modo;
    QString m_placa;
    QString m_placaGravada;
    bool m_ativado = false, m_gravou = false, m_placaNova = false;
    double m_taraAntes = 0;  // the fixed tare when the record was opened for editing
};
