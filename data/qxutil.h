#pragma once
// qxUtil: what every editor of an ERP code shares. The code kinds and their
// typing masks, completing a code to its width, the value a kind looks up,
// the messages of each table, checking a code against its table (always with
// the code bound as a parameter), the two validations (a code bound to a
// record field, and a range of an initial and a final code), the states list
// and the text helpers. No widgets: the editors are reached through
// EditorCodigo, the operator through OperatorDialogs.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "data/resultado.h"

namespace qx {

class DbfTable;
class OperatorDialogs;

namespace qxUtil {

// ---- Code kinds ------------------------------------------------------------------
inline constexpr QChar kTipoArroba = u'@';  // digits followed by word characters

// The typing mask of a kind as a regular expression ("" when the kind has none).
QString mascaraTipo(QChar tipo, int largura);
// LFCOCFO and SIESTUNI never get a typing mask.
bool aplicaMascara(const QString& tabela);
// True when the text satisfies the kind's mask (always true without one).
bool satisfazMascara(const QString& texto, QChar tipo, int largura);
// Kinds whose codes are numbers: "G", "N", "T", "Z".
bool tipoNumerico(QChar tipo);
// Key filter of the code editors: digits only, except in ITEM, LFCOCFO and
// SIESTUNI, which accept any character.
bool caractereAceito(const QString& tabela, QChar c);

// ---- Text helpers ------------------------------------------------------------------
QString alinhaDireita(const QString& texto, int largura);  // leading blanks
QString preencheEsquerda(const QString& texto, int largura, QChar com);
QString removeBrancosDireita(const QString& texto);
QString zerosEsquerda(qint64 numero, int largura);
QString brancosEsquerda(qint64 numero, int largura);
QDate primeiroDiaMes(const QDate& data);
QDate ultimoDiaMes(const QDate& data);
int dia(const QDate& data);
int mes(const QDate& data);
int ano(const QDate& data);
// The plate states, "EX" for abroad, in the order offered.
const QStringList& estados();

// ---- Messages -----------------------------------------------------------------------
// Not found: registro selects the record-bound rows (SIMOTOR has one only there).
QString msgNaoCadastrado(const QString& tabela, bool registro = false);
QString msgInicialMaior(const QString& tabela);
QString msgDeveConter(int largura);    // "O código informado deve conter N dígitos!"
QString msgAceitaApenas(int largura);  // "Este campo aceita apenas N caractere(s)!"
inline const QString kMsgFiltroInicial = QStringLiteral("Favor informar o filtro inicial!");
inline const QString kMsgConstrucaoDB = QStringLiteral("A query e o Botão são informações obrigatorias!");
inline const QString kMsgConstrucaoPar =
    QStringLiteral("A query e o Botão inicial são informações obrigatórias!");

// ---- Completion and lookup values -----------------------------------------------------
struct Completado {
    bool ok = false;
    QString codigo;  // the completed code when ok
    QString erro;    // the refusal when not
};
// The plain pair's completion: a text that does not satisfy the mask becomes,
// for "N", "T", "Z" shorter than the width, its number zero-filled; for "P"
// right-aligned; anything else is refused with msgDeveConter.
Completado completaCodigo(const QString& texto, int largura, QChar tipo);

// The code a record-bound editor stores for its trimmed text, and the value
// its lookup binds; nullopt when a number is needed and the text is not one.
struct Busca {
    QString codigo;  // written back into the record field
    QVariant valor;  // bound as :CODIGO (kind "N": a number)
};
std::optional<Busca> valorRegistro(const QString& texto, int largura, QChar tipo);
// The same for a range editor (step 3 of its validation).
std::optional<Busca> valorFaixa(const QString& texto, int largura, QChar tipo);

// The SELECT of a code lookup, with :CODIGO for the value; table and field are
// the binding's own names (letters, digits and "_" only: anything else gives "").
QString comandoBusca(const QString& tabela, const QString& campo, QChar tipo, bool faixa);

// Runs the lookup on a new query of db: found or not; a failure for a name that is not a plain name or
// a statement that did not run.
Resultado<bool> procuraCodigo(const QSqlDatabase& db, const QString& tabela, const QString& campo, QChar tipo,
                              bool faixa, const QVariant& valor);

// ---- Validations ------------------------------------------------------------------------
// What a validation needs of a code editor.
class EditorCodigo {
public:
    virtual ~EditorCodigo() = default;
    virtual QString texto() const = 0;
    virtual void setTexto(const QString& texto) = 0;
    // The text the editor had when it took the focus.
    virtual QString textoAnterior() const = 0;
    virtual void focaEditor() = 0;
};

struct DefinicaoCodigo {
    QString tabela;  // ERP table, e.g. CLIENTES
    QString campo;   // its code column, e.g. CODIGO_CLI
    int largura = 5;
    QChar tipo = u'P';
};

class ValidadorCodigo {
public:
    ValidadorCodigo(OperatorDialogs& dialogs, QSqlDatabase db, DefinicaoCodigo def)
        : m_dialogs(dialogs), m_db(std::move(db)), m_def(std::move(def)) {}

    const DefinicaoCodigo& definicao() const { return m_def; }

    // A record-bound editor left: only while the record is inserted or edited.
    // False when the code was refused (field cleared, message shown, focus back).
    bool validaRegistro(EditorCodigo& editor, DbfTable& tabela, const QString& campoRegistro);
    // A range editor left (saiuDoFinal: the final one). False when refused.
    bool validaFaixa(EditorCodigo& inicial, EditorCodigo& final, bool saiuDoFinal);

private:
    void mantemPar(EditorCodigo& inicial, EditorCodigo& final, bool saiuDoFinal);

    OperatorDialogs& m_dialogs;
    QSqlDatabase m_db;
    DefinicaoCodigo m_def;
};

}  // namespace qxUtil
}  // namespace qx
