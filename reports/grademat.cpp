/*
 * A character grid for dot-matrix pages. Every write goes through escreve, which strips accents
 * and clips to the grid, while centraliza, alinhaDireita, regua and vertical only work out where
 * to start. texto trims trailing blanks, and bytes frames those lines for the printer.
 */
#include "reports/grademat.h"

namespace qx::rel {

QString semAcentos(const QString& texto) {
    QString saida;
    saida.reserve(texto.size());
    // Form KD splits an accented letter into its base letter and a combining mark, and the mark is
    // then dropped: "Ã" gives "A".
    for (const QChar c : texto.normalized(QString::NormalizationForm_KD)) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        // Any other non-ASCII character becomes "?", so the later toLatin1 sees only ASCII.
        saida += c.unicode() < 128 ? c : QLatin1Char('?');
    }
    return saida;
}

GradeMatricial::GradeMatricial(int linhas, int colunas)
    : m_linhas(linhas, QString(colunas, QLatin1Char(' '))), m_colunas(colunas) {}

void GradeMatricial::escreve(int linha, int coluna, const QString& texto) {
    // Positions above, below or left of the grid are ignored. A column past the right edge writes
    // nothing because of the loop's bound.
    if (linha < 1 || linha > linhas() || coluna < 1) return;
    const QString t = semAcentos(texto);
    QString& l = m_linhas[linha - 1];
    for (int i = 0; i < t.size() && coluna - 1 + i < m_colunas; ++i) l[coluna - 1 + i] = t[i];
}

void GradeMatricial::centraliza(int linha, int de, int ate, const QString& texto) {
    const int largura = ate - de + 1;
    const QString t = semAcentos(texto).left(largura);
    // For example, columns 1 to 10 with "ABCD" give a width of 10 and a start of 1 + 3 = 4.
    escreve(linha, de + (largura - int(t.size())) / 2, t);
}

void GradeMatricial::alinhaDireita(int linha, int de, int ate, const QString& texto) {
    const int largura = ate - de + 1;
    const QString t = semAcentos(texto).right(largura);
    // For example, columns 1 to 10 with "ABCD" start at 10 - 4 + 1 = 7.
    escreve(linha, ate - int(t.size()) + 1, t);
}

void GradeMatricial::regua(int linha, int de, int ate, QChar c) {
    // qMax makes a reversed range write an empty string rather than a negative length.
    escreve(linha, de, QString(qMax(0, ate - de + 1), c));
}

void GradeMatricial::vertical(int coluna, int de, int ate, QChar c) {
    for (int l = de; l <= ate; ++l) escreve(l, coluna, QString(c));
}

QStringList GradeMatricial::texto() const {
    QStringList t;
    for (const QString& l : m_linhas) {
        qsizetype n = l.size();
        while (n > 0 && l[n - 1] == QLatin1Char(' ')) --n;
        t.append(l.left(n));
    }
    return t;
}

QByteArray GradeMatricial::bytes(const QByteArray& inicio) const {
    QByteArray b = inicio;
    for (const QString& l : texto()) b += l.toLatin1() + "\r\n";
    return b + '\f';
}

}  // namespace qx::rel
