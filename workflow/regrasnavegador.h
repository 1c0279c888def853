#pragma once
// The record navigator bar's rules as plain values: which of its buttons are enabled for a data set's
// state and the rights of the window, how the next record code is formed from the last one, and how a
// typed code becomes the key of the code search.

#include <QString>

namespace qx {

// How the next code is formed (the bar's nDbCodigoTipo).
enum class TeDBTipoCampo { nDbInteger, nDbStrzero, nDbLivre, nDbData, nDbStrBranco };

struct DireitosNavegador {
    bool incluir = true, alterar = true, excluir = true, consulta = true;
};

// The data set as the bar sees it. "Empty" is inicio and fim together.
struct SituacaoDados {
    bool temFonte = true;   // a data source with its data set
    bool editando = false;  // inserting or editing
    bool inicio = true, fim = true;
};

struct BotoesNavegador {
    bool incluir = false, alterar = false, gravar = false, excluir = false, cancelar = false;
    bool primeiro = false, anterior = false, proximo = false, ultimo = false;
    bool atualizar = false, codigo = false, nome = false;
    bool abaConsulta = false;  // the list tab; the record tab is always enabled
    bool operator==(const BotoesNavegador&) const = default;
};

BotoesNavegador estadoBotoes(const SituacaoDados& s, const DireitosNavegador& d);

// The code after ultimo (the code field of the last record, as stored) in a field of this width.
QString proximoCodigo(TeDBTipoCampo tipo, const QString& ultimo, int largura);
// The larger of two codes of this kind (numbers for the counting kinds, dates for nDbData).
QString maiorCodigo(TeDBTipoCampo tipo, const QString& a, const QString& b);
// A typed code as the code field holds it, for the code search.
QString chavePesquisaCodigo(TeDBTipoCampo tipo, const QString& digitado, int largura);

}  // namespace qx
