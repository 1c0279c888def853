#pragma once
// The ticket vocabulary shared by the ticket window, plate entry, the queue and the save: weighing types,
// weighing forms, status values, species, and one ticket row of PESAGEM as plain values.

#include <QDate>
#include <QString>
#include <QStringList>

#include "data/resultado.h"
#include "scale/scalesettings.h"

namespace qx {

class DbfTable;

// "Tipo de Pesagem": the selector's value (0..4), whatever captions the mode offers.
enum class TipoPesagem { Carga = 0, Descarga = 1, Livre = 2, Media = 3, Ticket = 4 };

// The value's caption in normal mode ("Carga", "Descarga", "Livre") or with BalancaNF
// ("Nota Fiscal", "Média", "Ticket"); empty when the mode does not offer the value.
QString legendaTipo(TipoPesagem tipo, bool balancaNF);
// The values the selector offers, in order: 0, 1, 2 normally; 0, 3, 4 with BalancaNF.
QList<TipoPesagem> tiposOferecidos(bool balancaNF);
// The text stored in TIPCARGA ("Carga" also for "Nota Fiscal").
QString textoTipCarga(TipoPesagem tipo);
// TIPCARGA back to a value: "Carga"/"Nota Fiscal" 0, "Descarga" 1, "Livre" 2, "Média" 3, "Ticket" 4;
// anything else gives Carga.
TipoPesagem tipoDeTipCarga(const QString& texto);
// Whether the first weighing of the type gives the gross (only Descarga) or the tare.
bool primeiraPesagemEhBruto(TipoPesagem tipo);

// "Forma de Pesagem" (FormaPesagem, scale/scalesettings.h): the captions and the one-letter code of a ticket.
QString legendaForma(FormaPesagem forma);           // "Desconectado", "Automática", "Manual", "Socket"
FormaPesagem formaDeCodigo(const QString& codigo);  // "A", "M", "S"; anything else Manual
QString codigoForma(FormaPesagem forma);            // Automatica "A", Socket "S", others "M"

// Status of a ticket: "A" "Ativo", "P" "Pendente", "C" "Cancelado"; empty is shown "Ativo".
QString legendaStatus(const QString& codigo);

// The fixed species list (value = position): "GRANEL" .. "BIG BAG".
const QStringList& especiesFixas();

// One row of PESAGEM.
struct Pesagem {
    QString codigo;  // 6 digits, leading zeros
    QDate data;
    QString horaIni, horaFim;
    double pesoBruto = 0, tara = 0, pesoLiquido = 0;
    QString placa, ufPlaca, placa2, ufPlaca2, placa3, ufPlaca3;
    QString codProduto, codCliente, codFornecedor, transportadora;
    QString motorista, notaFiscal;
    QString tipCarga;    // stored text, see textoTipCarga
    QString tipPesagem;  // weighing form caption
    QString status;      // "A", "P", "C"
    QString obs, vinculo, impressao, usuario;
    int especie = 0;     // ESPECIE (N6); ESPECI holds the same number as text
    QString qtdEspecie;  // QTD_ESPECI, "1" .. "99999"
    int codSilo = 0;
    double qtdEstimada = 0, valorUnitario = 0;
};

// Reads the current record of an open PESAGEM table.
Pesagem lePesagem(DbfTable& tabela);
// Writes every field of p into the record being appended or edited (the caller appends/edits and posts).
Sucesso escrevePesagem(DbfTable& tabela, const Pesagem& p);

}  // namespace qx
