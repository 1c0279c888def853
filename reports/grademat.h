#pragma once
// A dot-matrix page as a grid of characters (lines and columns count from 1), written without accents and
// sent as bytes: the printer's set-up escapes, the lines ended by CR LF, a form feed at the end.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace qx::rel {

// The text without accents or other marks, in plain ASCII ("ÇÃO" gives "CAO"); other characters become "?".
QString semAcentos(const QString& texto);

class GradeMatricial {
public:
    GradeMatricial(int linhas, int colunas);

    int linhas() const { return m_linhas.size(); }
    int colunas() const { return m_colunas; }
    // Writes from (linha, coluna); what passes the last column is cut.
    void escreve(int linha, int coluna, const QString& texto);
    // Centred, or right-aligned, between two columns (inclusive); cut to that width.
    void centraliza(int linha, int de, int ate, const QString& texto);
    void alinhaDireita(int linha, int de, int ate, const QString& texto);
    // A rule of a character from column de to ate, or down one column from line de to ate.
    void regua(int linha, int de, int ate, QChar c = QLatin1Char('-'));
    void vertical(int coluna, int de, int ate, QChar c = QLatin1Char('|'));

    // The lines with trailing blanks removed.
    QStringList texto() const;
    // inicio, then every line + CR LF, then form feed.
    QByteArray bytes(const QByteArray& inicio) const;

private:
    QVector<QString> m_linhas;
    int m_colunas;
};

// Escapes of the printers we drive: reset, page length in lines, 15 characters per inch, condensed.
namespace esc {
inline QByteArray reinicia() { return QByteArray("\x1b@", 2); }
inline QByteArray comprimentoPagina(int linhas) {
    return QByteArray(
               "\x1b"
               "C",
               2) +
           char(linhas);
}
inline QByteArray cpi15() { return QByteArray("\x1bg", 2); }
inline QByteArray condensado() { return QByteArray("\x1b\x0f", 2); }
}  // namespace esc

}  // namespace qx::rel
