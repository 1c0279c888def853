#pragma once
// The internal loading order of a queue entry: the page order (A5 landscape; the first page with kiln, box
// and silo, the second without them) or the dot-matrix order, previewed for the loading crew.

#include <optional>

#include "reports/contexto.h"
#include "reports/grademat.h"
#include "reports/relatorio.h"
#include "reports/saida.h"

namespace qx {
class TDM;
}

namespace qx::rel {

// The loading order's data of one queue entry, as printed.
struct LinhaOrdem {
    QString data, hora, placa, codCliente, nomeCliente, codProduto, descricao, codForno, nomeForno, noSilo,
        box, codTransp, nomeTransp, especie;
    double peso = 0;
};

Resultado<std::optional<LinhaOrdem>> leLinhaOrdem(TDM& dm, int codigoFila);
// Page1 (with kiln, box and silo) and Page2 (without), both hidden; variables from the data.
Relatorio relatorioOrdem(const LinhaOrdem& l, const QString& empresa);
GradeMatricial gradeOrdem(const LinhaOrdem& l, const QString& empresa);
QByteArray inicioMatricialOrdem();

class OrdemCarregamento {
public:
    OrdemCarregamento(TDM& dm, SaidaRelatorio& saida) : m_dm(dm), m_saida(saida) {}

    // ImprimeOrdemCarregamento for ctx.codigoFila with the form's weighing type, layout key and trailers;
    // false when nothing was shown. The caller empties the form's trailer plate editors afterwards.
    bool imprime(const ContextoTicket& ctx);

    const Relatorio& pagina() const { return m_pagina; }
    const std::optional<GradeMatricial>& grade() const { return m_grade; }

private:
    TDM& m_dm;
    SaidaRelatorio& m_saida;
    Relatorio m_pagina;
    std::optional<GradeMatricial> m_grade;
};

}  // namespace qx::rel
