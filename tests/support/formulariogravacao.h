#pragma once
// The ticket form of the save tests: a truck of the fixture company (plate KLM-4567, product 1, client 12,
// carrier 00001, silo 1) weighed on 2024-03-15, with the receivable group of a "Ticket" weighing filled.

#include "workflow/gravacaoregras.h"

inline qx::FormularioGravacao formulario(int tipo, qx::FormaPesagem forma, double tara, double bruto,
                                         const QString& aoVivo) {
    qx::FormularioGravacao f;
    f.tipo = tipo;
    f.forma = forma;
    f.tara = tara;
    f.bruto = bruto;
    f.pesoAoVivo = aoVivo;
    f.data = QDate(2024, 3, 15);
    f.numeroTicket = QStringLiteral("000050");
    f.placa = QStringLiteral("KLM-4567");
    f.ufPlaca = QStringLiteral("SP");
    f.produto = QStringLiteral("1");
    f.cliente = QStringLiteral("12");
    f.transportadora = QStringLiteral("00001");
    f.motorista = QStringLiteral("JOSÉ");
    f.qtdEspecie = QStringLiteral("1");
    f.siloVisivel = true;
    f.silo = QStringLiteral("1");
    f.vencimento = QDate(2024, 4, 14);
    if (tipo == int(qx::TipoPesagem::Ticket)) {
        f.receberHabilitado = true;
        f.valorUnitario = 80;
        f.quantidade = 1;
        f.valorTitulo = (bruto - tara) / 1000 * 80;
    }
    return f;
}
