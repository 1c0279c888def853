#pragma once
// TfrmCadEspecie, "Cadastro de Espécie": the species (kinds of packing) of SESPECIE.DBF, with an integer
// code given by the bar, a description of at most 20 characters and the user stamp of the insertion.
// Species are never deleted here.

#include "registry/janelacadastro.h"

class QLineEdit;

class TfrmCadEspecie : public JanelaCadastro {
    Q_OBJECT
public:
    explicit TfrmCadEspecie(qx::TDM& dm, QWidget* parent = nullptr);

    QLineEdit *edtCodigo, *edtDescricao;

protected:
    void showEvent(QShowEvent* e) override;
};
