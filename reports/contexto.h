#pragma once
// What the ticket window hands to the printed forms, and the printed formats the forms share.

#include <QSizeF>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <optional>

#include "data/registro.h"
#include "reports/grademat.h"
#include "reports/relatorio.h"
#include "workflow/pesagem.h"

namespace qx {
class TDM;
}

namespace qx::rel {

enum class ModoRel { Imprime = 0, Pdf = 1, Visualiza = 2 };

// What the ticket window's form holds when a command runs.
struct ContextoTicket {
    QString numeroTicket;  // NumeroTicket
    QString placa;         // the plate editor
    QString acop1, ufAcop1, acop2, ufAcop2;
    TipoPesagem tipo = TipoPesagem::Carga;
    QString legendaTipo;  // caption of the weighing-type selector
    QString chaveLayout;  // the main window's layout key
    QString nomeUsuario, loginUsuario;
    QString codigoFila;  // CodigoFilaAtual; empty when no queue entry is on screen
    QString arquivoPdf;  // mode 1: the file name inside DiretorioPDF (set by the caller)
};

// The plate with its trailers as the form shows them (each part trimmed).
QString placaComAcoplados(const QString& placa, const QString& a1, const QString& uf1, const QString& a2,
                          const QString& uf2);
// Printed formats: "%2.2n"/"%2.0n" (thousands ".", decimals ","), "%2.2m" (currency), the state
// registration as 999.999.999/9999, the telephone of the dot-matrix heading as (99)9999-9999.
QString numeroBr(double valor, int casas);
QString moedaBr(double valor);
QString inscricaoFormatada(const QString& ie);
QString telefoneMatricial(const QString& tel);

// Runs a statement of the catalogue with its one parameter and answers the first row (nullopt when there is
// none); a failure names the table read.
Resultado<std::optional<QSqlRecord>> primeiraLinha(TDM& dm, const char* comando, const QString& parametro,
                                                   const QVariant& valor, const QString& tabela);
// A column of a row: number, ISO date (text: qx::texto).
double numero(const QSqlRecord& r, const char* campo);
QDate dataIso(const QSqlRecord& r, const char* campo);

// A page of the preview that shows a dot-matrix grid as it will print.
Relatorio relatorioDaGrade(const GradeMatricial& grade, const QSizeF& mm, const QString& titulo);

}  // namespace qx::rel
