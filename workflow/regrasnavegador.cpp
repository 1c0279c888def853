/*
 * Pure functions behind the record navigator bar: estadoBotoes maps the data set's state and the
 * window's rights to enabled buttons, while proximoCodigo, maiorCodigo and chavePesquisaCodigo
 * read and write record codes by the field's kind, the counting kinds parsed as integers and
 * nDbData as a date.
 */
#include "workflow/regrasnavegador.h"

#include <QDate>

namespace qx {

BotoesNavegador estadoBotoes(const SituacaoDados& s, const DireitosNavegador& d) {
    BotoesNavegador b;
    // Without a data source every button keeps its default, disabled.
    if (!s.temFonte) return b;
    const bool vazio = s.inicio && s.fim;
    b.incluir = d.incluir && !s.editando;
    b.alterar = d.alterar && !s.editando && !vazio;
    b.excluir = d.excluir && !s.editando && !vazio;
    // While editing only save and cancel are on, whatever the rights; inserting into an empty set,
    // for example, enables gravar and cancelar only.
    b.gravar = b.cancelar = s.editando;
    b.atualizar = b.codigo = b.nome = !s.editando;
    b.primeiro = b.anterior = !s.editando && !s.inicio;
    b.proximo = b.ultimo = !s.editando && !s.fim;
    b.abaConsulta = !s.editando;
    return b;
}

namespace {

// Tries the three date layouts in order and takes the first valid one; when none fits the result
// is a null date.
QDate dataDoCodigo(const QString& codigo) {
    const QString t = codigo.trimmed();
    for (const char* formato : {"yyyy-MM-dd", "dd/MM/yyyy", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(t, QLatin1String(formato));
        if (d.isValid()) return d;
    }
    return {};
}

}  // namespace

QString proximoCodigo(TeDBTipoCampo tipo, const QString& ultimo, int largura) {
    // Blanks are removed, so "   41" in a width-5 nDbStrzero field gives "00042"; text that is not
    // a number reads as 0 and yields 1. A number wider than largura is not cut.
    const QString limpo = QString(ultimo).remove(QLatin1Char(' '));
    const qlonglong n = limpo.toLongLong() + 1;
    switch (tipo) {
        case TeDBTipoCampo::nDbInteger:
            return QString::number(limpo.isEmpty() ? 1 : n);
        case TeDBTipoCampo::nDbStrzero:
            return QString::number(n).rightJustified(largura, QLatin1Char('0'));
        case TeDBTipoCampo::nDbStrBranco:
            return QString::number(n).rightJustified(largura, QLatin1Char(' '));
        case TeDBTipoCampo::nDbData: {
            const QDate d = dataDoCodigo(ultimo);
            // A last code that is no readable date gives an empty code.
            return d.isValid() ? d.addDays(1).toString(QStringLiteral("dd/MM/yyyy")) : QString();
        }
        case TeDBTipoCampo::nDbLivre:
            return ultimo;
    }
    return ultimo;
}

QString maiorCodigo(TeDBTipoCampo tipo, const QString& a, const QString& b) {
    switch (tipo) {
        case TeDBTipoCampo::nDbData:
            return dataDoCodigo(b) > dataDoCodigo(a) ? b : a;
        case TeDBTipoCampo::nDbLivre:
            return a;
        default:
            // Equal values keep a.
            return b.trimmed().toLongLong() > a.trimmed().toLongLong() ? b : a;
    }
}

QString chavePesquisaCodigo(TeDBTipoCampo tipo, const QString& digitado, int largura) {
    const QString t = digitado.trimmed();
    // Padding matches the stored form, so "42" at width 5 becomes "00042" for nDbStrzero.
    if (tipo == TeDBTipoCampo::nDbStrzero) return t.rightJustified(largura, QLatin1Char('0'));
    if (tipo == TeDBTipoCampo::nDbStrBranco) return t.rightJustified(largura, QLatin1Char(' '));
    return t;
}

}  // namespace qx
