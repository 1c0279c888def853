#pragma once
// The vehicle registry's rules as plain values: the state list, the vehicle types and what each one
// allows, the plate's format and the checks before a vehicle is saved.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "data/resultado.h"

namespace qx {

// The states of the plate selectors, in the order shown (EX: foreign plate).
const QStringList& ufsPlaca();
// The vehicle types: value and caption.
const QList<QPair<QString, QString>>& tiposVeiculo();

// Which of the client and supplier editors a type allows; an unknown type is treated like "F".
struct EditoresTipo {
    bool cliente = true, fornecedor = true;
};
EditoresTipo editoresDoTipo(const QString& tipo);

// Three letters, a hyphen and four digits.
bool placaValida(const QString& placa);
// A plate as the operator typed it: letters upper-cased, blanks around dropped.
QString normalizaPlaca(const QString& placa);

struct VeiculoEditado {
    QString placa, placaUf, tipo;
    double cargaEstimada = 0;
};
// Whether a save may go on: a failure carries the pending-items message.
Sucesso pendenciasVeiculo(const VeiculoEditado& v);

}  // namespace qx
