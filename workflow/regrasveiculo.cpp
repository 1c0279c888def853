/*
 * Static lists, type rules and the pre-save check of the vehicle registry; nothing here touches a
 * table.
 */
#include "workflow/regrasveiculo.h"

#include <QRegularExpression>

namespace qx {

const QStringList& ufsPlaca() {
    // Built once, on the first call, and shared by every caller.
    static const QStringList ufs = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MT",
                                    "MS", "MG", "PA", "PB", "PR", "PE", "PI", "RN", "RS", "RJ",
                                    "RO", "RR", "SP", "SE", "SC", "TO", "MA", "EX"};
    return ufs;
}

const QList<QPair<QString, QString>>& tiposVeiculo() {
    static const QList<QPair<QString, QString>> tipos = {
        {"A", "Cliente e Fornecedor (Carga, Descarga e Média)"},
        {"C", "Cliente (Carga)"},
        {"F", "Fornecedor (Descarga)"},
        {"M", "Média"},
        {"T", "Ticket"},
    };
    return tipos;
}

EditoresTipo editoresDoTipo(const QString& tipo) {
    const QString t = tipo.trimmed();
    // A, M and T allow both editors and C the client only; F, an empty type or any other value
    // falls to the supplier only.
    if (t == QLatin1String("A") || t == QLatin1String("M") || t == QLatin1String("T")) return {true, true};
    if (t == QLatin1String("C")) return {true, false};
    return {false, true};
}

bool placaValida(const QString& placa) {
    // Anchored and case-sensitive, so "abc-1234" or a plate with surrounding blanks fails;
    // normalizaPlaca gives the upper-cased, trimmed form.
    static const QRegularExpression re(QStringLiteral("^[A-Z]{3}-[0-9]{4}$"));
    return re.match(placa).hasMatch();
}

QString normalizaPlaca(const QString& placa) { return placa.trimmed().toUpper(); }

Sucesso pendenciasVeiculo(const VeiculoEditado& v) {
    QString itens;
    const QString placa = v.placa.trimmed();
    // A plate that is a lone hyphen counts as not typed.
    if (placa.isEmpty() || placa == QLatin1String("-")) itens += QStringLiteral("* Placa\r");
    if (v.placaUf.trimmed().isEmpty()) itens += QStringLiteral("* UF Placa\r");
    // Only type C needs an estimated load, compared with exactly zero.
    if (v.cargaEstimada == 0 && v.tipo.trimmed() == QLatin1String("C"))
        itens += QStringLiteral("* Valor estimado do carregamento deve ser maior que 0 (zero)!");
    if (itens.isEmpty()) return {};
    // The items are joined by carriage returns under a heading; with no pending item the result is
    // success.
    return Falha(QStringLiteral("Pendência(s) e campo(s) obrigatório(s):\r") + itens);
}

}  // namespace qx
