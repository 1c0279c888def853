/*
 * Turns what an operator types into an ERP code into a stored code, then checks it against its
 * table. Masks, compiled once per thread and pattern, and the padding helpers shape the text.
 * valorRegistro or valorFaixa derive the code and the bound value, procuraCodigo runs the
 * statement built by comandoBusca, and the per-table texts come from kMensagens through
 * mensagensDe. ValidadorCodigo ties these together and reports through OperatorDialogs, and every
 * return of validaFaixa goes through mantemPar so the initial and final editors stay paired.
 */
#include "data/qxutil.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <map>

#include "data/dbftable.h"
#include "data/seams/operatordialogs.h"

namespace qx::qxUtil {

// ---- Code kinds ------------------------------------------------------------------

QString mascaraTipo(QChar tipo, int largura) {
    // qMax keeps the width at least 1, so a width of 0 still gives kind P the bound {0,1}; only
    // kind P's pattern uses the width. Kind T is always four digits whatever the width, and any
    // kind not listed has no mask.
    const QString w = QString::number(qMax(largura, 1));
    switch (tipo.unicode()) {
        case '@':
            return QStringLiteral("\\d+\\w*");
        case 'G':
        case 'N':
        case 'Z':
            return QStringLiteral("\\d*");
        case 'P':
            return QStringLiteral("[A-Za-z0-9 .\\-]{0,%1}").arg(w);
        case 'T':
            return QStringLiteral("\\d{4}");
        default:
            return {};
    }
}

// Compared trimmed and upper-cased, so " siestuni" is also left without a mask.
bool aplicaMascara(const QString& tabela) {
    const QString t = tabela.trimmed().toUpper();
    return t != QLatin1String("LFCOCFO") && t != QLatin1String("SIESTUNI");
}

// The pattern is anchored, so the whole text must match: kind T with "1234" passes and "12345"
// fails. Each thread keeps its own cache keyed by pattern text, so each distinct pattern is
// compiled once per thread with no locking.
bool satisfazMascara(const QString& texto, QChar tipo, int largura) {
    const QString m = mascaraTipo(tipo, largura);
    if (m.isEmpty()) return true;
    static thread_local std::map<QString, QRegularExpression> cache;
    auto it = cache.find(m);
    if (it == cache.end())
        it = cache.emplace(m, QRegularExpression(QRegularExpression::anchoredPattern(m))).first;
    return it->second.match(texto).hasMatch();
}

// Case-sensitive: a lower-case "n" is not numeric.
bool tipoNumerico(QChar tipo) { return QStringLiteral("GNTZ").contains(tipo); }

// ITEM accepts any character here even though aplicaMascara still gives it a mask; every other
// table takes digits only.
bool caractereAceito(const QString& tabela, QChar c) {
    const QString t = tabela.trimmed().toUpper();
    if (t == QLatin1String("ITEM") || t == QLatin1String("LFCOCFO") || t == QLatin1String("SIESTUNI"))
        return true;
    return c.isDigit();
}

// ---- Text helpers ------------------------------------------------------------------

QString alinhaDireita(const QString& texto, int largura) { return texto.rightJustified(largura, u' '); }
// rightJustified never truncates here, so a text longer than the width comes back whole; the same
// holds for the other padding helpers.
QString preencheEsquerda(const QString& texto, int largura, QChar com) {
    return texto.rightJustified(largura, com);
}

// Only spaces are dropped, and only from the right: the leading blanks of a right-aligned code and
// any trailing tabs stay.
QString removeBrancosDireita(const QString& texto) {
    qsizetype n = texto.size();
    while (n > 0 && texto.at(n - 1) == u' ') --n;
    return texto.left(n);
}

QString zerosEsquerda(qint64 numero, int largura) {
    // The sign counts toward the width: -7 at width 4 gives "-007", where padding the whole signed
    // text would give "00-7".
    if (numero < 0) return u'-' + QString::number(-numero).rightJustified(largura - 1, u'0');
    return QString::number(numero).rightJustified(largura, u'0');
}
QString brancosEsquerda(qint64 numero, int largura) {
    return QString::number(numero).rightJustified(largura, u' ');
}

QDate primeiroDiaMes(const QDate& data) { return QDate(data.year(), data.month(), 1); }
QDate ultimoDiaMes(const QDate& data) { return QDate(data.year(), data.month(), data.daysInMonth()); }
int dia(const QDate& data) { return data.day(); }
int mes(const QDate& data) { return data.month(); }
int ano(const QDate& data) { return data.year(); }

const QStringList& estados() {
    static const QStringList lista = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "EX", "GO",
                                      "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR", "RJ",
                                      "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
    return lista;
}

// ---- Messages -----------------------------------------------------------------------

namespace {

// One row per table, holding its not-found text and its initial-greater-than-final text, both
// UTF-8 literals read with fromUtf8.
struct Mensagens {
    const char* tabela;
    const char* naoCadastrado;
    const char* inicialMaior;  // nullptr: the "any other" text
};

// The first five tables compare trimmed and upper-cased, the rest exactly.
const Mensagens kMensagens[] = {
    {"CLIENTES", "Código do Cliente não cadastrado no sistema!",
     "Código do Cliente inicial maior que o final!"},
    {"SITPDOC", "Tipo de Baixa não cadastrada no sistema!", "Tipo de Baixa inicial maior que a final!"},
    {"PRODUTO", "Código do Produto não cadastrado no sistema!",
     "Código do Produto inicial maior que o final!"},
    {"ITEM", "Código do Produto não cadastrado no sistema!", "Código do Produto inicial maior que o final!"},
    {"FORNECED", "Código do Fornecedor não cadastrado no sistema!",
     "Código do Fornecedor inicial maior que o final!"},
    {"VENDEDOR", "Código do Vendedor não cadastrado no sistema!",
     "Código do Vendedor inicial maior que o final!"},
    {"SICADTP", "Tabela de Preços não cadastrada no sistema!", "Tabela de Preços inicial maior que o final!"},
    {"SIRBMOV", "Título a Receber não encontrado!", "Título a Receber inicial maior que o final!"},
    {"SINF", "Nota Fiscal não encontrada!", "Nota Fiscal inicial maior que a final!"},
    {"SICRTC", "Conhecimento de transporte não encontrado!", nullptr},
    {"SIESTTRA", "Código do Transportador(a) não cadastrado no sistema!",
     "Código do Transportador(a) inicial maior que o final!"},
    {"SIPVENDA", "DAV não encontrado no sistema!", "DAV inicial maior que o final!"},
    {"SIGRUPO", "Grupo de Produtos não cadastrado no sistema!",
     "Grupo de Produtos inicial maior que o final!"},
    {"SIESTEST", "Código do Estado não cadastrado no sistema!",
     "Código do Estado inicial maior que o final!"},
    {"SIRBDOC", "Código do Documento não cadastrado no sistema!",
     "Código do Documento inicial maior que o final!"},
    {"SIESTPRO", "Código do Coletor/Consultor não cadastrado no sistema!",
     "Código do Coletor/Consultor inicial maior que o final!"},
    {"SIGRUEMP", "Grupo de Clientes não cadastrado no sistema!",
     "Grupo de Clientes inicial maior que o final!"},
    {"SIESTCPG", "Condição de Pagamento não cadastrada no sistema!",
     "Condição de Pagamento inicial maior que a final!"},
    {"TIPOMOV", "Tipo de Movimento não cadastrado no sistema!",
     "Tipo de Movimento inicial maior que o final!"},
    {"SIESTUNI", "Unidade de Medida não cadastrada no sistema!",
     "Unidade de Medida inicial maior que a final!"},
};
// Counts the leading rows of kMensagens that are compared case-insensitively, so those five rows
// must stay first and in this order.
constexpr int kComparadasSemCaixa = 5;  // CLIENTES, SITPDOC, PRODUTO, ITEM, FORNECED

const Mensagens* mensagensDe(const QString& tabela) {
    const QString normal = tabela.trimmed().toUpper();
    int i = 0;
    for (const Mensagens& m : kMensagens) {
        const QString nome = QString::fromLatin1(m.tabela);
        // The first five rows match the trimmed, upper-cased name; later rows need the name
        // exactly as given, so "vendedor" or " VENDEDOR" finds no row and gets the generic texts.
        // The first matching row wins.
        if (i++ < kComparadasSemCaixa ? normal == nome : tabela == nome) return &m;
    }
    return nullptr;
}

}  // namespace

QString msgNaoCadastrado(const QString& tabela, bool registro) {
    // SIMOTOR has no kMensagens row; its text appears only for record-bound editors and only for
    // the exact name.
    if (registro && tabela == QLatin1String("SIMOTOR"))
        return QStringLiteral("Código Motorista não cadastrado no sistema!");
    if (const Mensagens* m = mensagensDe(tabela)) return QString::fromUtf8(m->naoCadastrado);
    return QStringLiteral("Código informado não cadastrado no sistema");
}

QString msgInicialMaior(const QString& tabela) {
    // SICRTC's row has no initial-greater text, so it falls back to the generic one, like an
    // unknown table.
    if (const Mensagens* m = mensagensDe(tabela); m && m->inicialMaior)
        return QString::fromUtf8(m->inicialMaior);
    return QStringLiteral("Filtro inicial maior que o final");
}

QString msgDeveConter(int largura) {
    return QStringLiteral("O código informado deve conter %1 dígitos!").arg(largura);
}
QString msgAceitaApenas(int largura) {
    return QStringLiteral("Este campo aceita apenas %1 caractere(s)!").arg(largura);
}

// ---- Completion and lookup values -----------------------------------------------------

namespace {

std::optional<qint64> numero(const QString& texto) {
    bool ok = false;
    // Empty, non-numeric or out-of-range text leaves ok false and gives nullopt.
    const qint64 n = texto.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

}  // namespace

Completado completaCodigo(const QString& texto, int largura, QChar tipo) {
    // Kinds N, T, Z and P must also be exactly the width to pass as typed. Example at width 5:
    // kind Z "42" satisfies \d* but is 2 long, so it becomes "00042"; kind G "42" passes
    // unchanged; kind @ "abc" fails its mask and is refused.
    const bool preenchido = QStringLiteral("NTZP").contains(tipo);
    if (satisfazMascara(texto, tipo, largura) && (!preenchido || texto.size() == largura))
        return {true, texto, {}};
    // A text at or over the width that failed the first check is always refused, and so is a
    // non-numeric N, T or Z text.
    if (texto.size() < largura) {
        if (tipo == u'N' || tipo == u'T' || tipo == u'Z') {
            if (auto n = numero(texto)) return {true, zerosEsquerda(*n, largura), {}};
        } else if (tipo == u'P') {
            return {true, alinhaDireita(texto.trimmed(), largura), {}};
        }
    }
    return {false, {}, msgDeveConter(largura)};
}

std::optional<Busca> valorRegistro(const QString& texto, int largura, QChar tipo) {
    const QString t = removeBrancosDireita(texto);
    switch (tipo.unicode()) {
        case 'C': {
            // Kind C pads with zeros to 5 whatever the width: "12" becomes "00012".
            const QString c = preencheEsquerda(t, 5, u'0');
            return Busca{c, c};
        }
        case 'G':
        case 'N': {
            const auto n = numero(t);
            if (!n) return std::nullopt;
            // The number is not padded: "007" becomes "7". Kind N binds it as a qint64, kind G as
            // text.
            const QString c = QString::number(*n);
            return Busca{c, tipo == u'N' ? QVariant(*n) : QVariant(c)};
        }
        case 'P': {
            // Right-aligned to the width: "AB" at width 4 becomes "  AB".
            const QString c = alinhaDireita(t.trimmed(), largura);
            return Busca{c, c};
        }
        case 'Z': {
            const auto n = numero(t);
            if (!n) return std::nullopt;
            const QString c = zerosEsquerda(*n, largura);
            return Busca{c, c};
        }
        default:  // '@', 'T'
            return Busca{t, t};
    }
}

std::optional<Busca> valorFaixa(const QString& texto, int largura, QChar tipo) {
    const QString t = removeBrancosDireita(texto);
    switch (tipo.unicode()) {
        case 'C':
        case '@':
            // Unlike valorRegistro, a range does not zero-fill kind C.
            return Busca{t, t};
        case 'P': {
            const QString c = alinhaDireita(t.trimmed(), largura);
            return Busca{c, c};
        }
        default: {  // 'G', 'N', 'T', 'Z': the number zero-filled to the width
            const auto n = numero(t);
            if (!n) return std::nullopt;
            // At width 5, kind G "12" becomes "00012" and is bound as that text; kind N shows
            // "00012" but binds 12. Kinds not listed land here too.
            const QString c = zerosEsquerda(*n, largura);
            return Busca{c, tipo == u'N' ? QVariant(*n) : QVariant(c)};
        }
    }
}

QString comandoBusca(const QString& tabela, const QString& campo, QChar tipo, bool faixa) {
    // Table and field names go into the statement text while the value is always bound, so any
    // name that is not a plain identifier returns "" and no statement.
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString t = tabela.trimmed(), c = campo.trimmed();
    if (!nome.match(t).hasMatch() || !nome.match(c).hasMatch()) return {};
    // Ranges of SINF and SICRTC ignore campo and match the number and series joined by a dash,
    // using the SQL || operator.
    if (faixa && t.compare(QLatin1String("SINF"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("SELECT * FROM SINF WHERE (CODIGO_NF || '-' || SERIE_NF) = :CODIGO");
    if (faixa && t.compare(QLatin1String("SICRTC"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("SELECT * FROM SICRTC WHERE (CODIGO_CRT || '-' || SERIE_CRT) = :CODIGO");
    // Kind "P" in a range: both sides trimmed, so the padding never matters.
    if (faixa && tipo == u'P')
        return QStringLiteral("SELECT * FROM %1 WHERE trim(%2) = trim(:CODIGO)").arg(t, c);
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = :CODIGO").arg(t, c);
}

Resultado<bool> procuraCodigo(const QSqlDatabase& db, const QString& tabela, const QString& campo, QChar tipo,
                              bool faixa, const QVariant& valor) {
    const QString sql = comandoBusca(tabela, campo, tipo, faixa);
    if (sql.isEmpty()) return Falha(QStringLiteral("Tabela ou campo inválido: %1.%2").arg(tabela, campo));
    QSqlQuery q(db);
    // Forward-only is enough, since only whether a first row exists matters.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) return Falha::em(tabela, q.lastError().text());
    q.bindValue(QStringLiteral(":CODIGO"), valor);
    if (!q.exec()) return Falha::em(tabela, q.lastError().text());
    return q.next();
}

// ---- Validations ------------------------------------------------------------------------

bool ValidadorCodigo::validaRegistro(EditorCodigo& editor, DbfTable& tabela, const QString& campoRegistro) {
    // Outside insert or edit, or with no engine, the editor is accepted untouched.
    if (!tabela.engine() || !tabela.engine()->editing()) return true;
    const QString texto = removeBrancosDireita(editor.texto());
    // A blank code is accepted without lookup or message.
    if (texto.isEmpty()) return true;
    const auto busca = valorRegistro(texto, m_def.largura, m_def.tipo);
    bool achado = false;  // a lookup that fails finds nothing
    // The field and the editor both take the normalized code before the lookup, so a refusal below
    // must clear them again.
    if (busca) {
        (void)tabela.setText(campoRegistro, busca->codigo);
        editor.setTexto(busca->codigo);
        // valorOu(false) makes a failed statement look like a code not found, so a database error
        // shows the not-found message.
        achado =
            procuraCodigo(m_db, m_def.tabela, m_def.campo, m_def.tipo, false, busca->valor).valorOu(false);
    }
    if (achado) return true;
    (void)tabela.setText(campoRegistro, QString());
    // A refusal clears the record field and the editor, shows the record-bound message and returns
    // the focus.
    editor.setTexto(QString());
    m_dialogs.informacao(msgNaoCadastrado(m_def.tabela, true));
    editor.focaEditor();
    return false;
}

bool ValidadorCodigo::validaFaixa(EditorCodigo& inicial, EditorCodigo& final, bool saiuDoFinal) {
    // Only the editor the operator left is checked and rewritten; the other is touched only in
    // step 5 and by mantemPar.
    EditorCodigo& editor = saiuDoFinal ? final : inicial;
    bool aceito = true;
    const QString texto = editor.texto();
    // Step 1: too long for a "C" or "Z" code.
    if (texto.size() > m_def.largura && (m_def.tipo == u'C' || m_def.tipo == u'Z')) {
        m_dialogs.informacao(msgAceitaApenas(m_def.largura));
        // Restores the text from when the editor took the focus, dropping the over-long entry.
        editor.setTexto(editor.textoAnterior());
        mantemPar(inicial, final, saiuDoFinal);
        return false;
    }
    // Step 2: nothing typed.
    if (removeBrancosDireita(texto).isEmpty()) {
        mantemPar(inicial, final, saiuDoFinal);
        return true;
    }
    // Step 3: completed by the kind.
    const auto busca = valorFaixa(texto, m_def.largura, m_def.tipo);
    // Only a kind that needs a number gets here; its text is cleared and reported as not
    // registered.
    if (!busca) {
        editor.setTexto(QString());
        m_dialogs.informacao(msgNaoCadastrado(m_def.tabela));
        editor.focaEditor();
        mantemPar(inicial, final, saiuDoFinal);
        return false;
    }
    editor.setTexto(busca->codigo);
    // Step 4: looked up.
    if (!procuraCodigo(m_db, m_def.tabela, m_def.campo, m_def.tipo, true, busca->valor).valorOu(false)) {
        editor.setTexto(QString());
        m_dialogs.informacao(msgNaoCadastrado(m_def.tabela));
        editor.focaEditor();
        mantemPar(inicial, final, saiuDoFinal);
        return false;
    }
    // Step 5: the final code against the initial one.
    if (saiuDoFinal) {
        const QString ini = removeBrancosDireita(inicial.texto());
        const QString fim = removeBrancosDireita(final.texto());
        // A final without an initial is refused; mantemPar below then clears both editors, since
        // the initial is blank.
        if (ini.isEmpty()) {
            m_dialogs.informacao(kMsgFiltroInicial);
            inicial.focaEditor();
            aceito = false;
        } else {
            bool okIni = false, okFim = false;
            const qint64 nIni = ini.trimmed().toLongLong(&okIni), nFim = fim.trimmed().toLongLong(&okFim);
            // Only numbers are compared: other codes (products "B100" to "A200") are a range as
            // typed. Their one check, an empty final filled from the initial, never sorts before it.
            const bool menor = okIni && okFim && nFim < nIni;
            if (menor) {
                final.setTexto(inicial.texto());
                m_dialogs.informacao(msgInicialMaior(m_def.tabela));
                aceito = false;
            }
        }
    }
    mantemPar(inicial, final, saiuDoFinal);
    return aceito;
}

// Step 6: the pair stays consistent.
void ValidadorCodigo::mantemPar(EditorCodigo& inicial, EditorCodigo& final, bool saiuDoFinal) {
    // A blank initial clears both editors. Leaving the initial makes the final always copy it, so
    // an initial "00010" with a final "00020" leaves "00010" in both. Leaving the final copies the
    // initial only when the final is blank.
    const bool iniVazio = removeBrancosDireita(inicial.texto()).isEmpty();
    if (iniVazio) {
        inicial.setTexto(QString());
        final.setTexto(QString());
    } else if (!saiuDoFinal || removeBrancosDireita(final.texto()).isEmpty()) {
        final.setTexto(inicial.texto());
    }
}

}  // namespace qx::qxUtil
