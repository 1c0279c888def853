#pragma once
// Shared by the report tests: the output double that keeps what would have been shown or sent, the text of a
// PDF as poppler's pdftotext reads it, and the ticket window's form for one command.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVector>

#include "reports/saida.h"
#include "reports/ticket.h"

namespace teste {

// Keeps the previews and the jobs; every job is accepted with a growing number.
struct SaidaTeste : qx::rel::SaidaRelatorio {
    QVector<qx::rel::Relatorio> visualizados;
    QVector<qx::rel::Trabalho> trabalhos;
    void visualiza(const qx::rel::Relatorio& r) override { visualizados.append(r); }
    void imprime(const qx::rel::Trabalho& t, Fim fim) override {
        trabalhos.append(t);
        fim(int(trabalhos.size()));
    }
};

// Runs a poppler tool on a PDF file and answers its standard output ("" when it fails).
inline QString poppler(const QString& programa, const QStringList& args) {
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF, each line with its blanks collapsed, empty lines left out.
inline QStringList linhasPdf(const QString& arquivo) {
    QStringList linhas;
    const QString t =
        poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    for (const QString& l : t.split(QLatin1Char('\n')))
        if (!l.simplified().isEmpty()) linhas.append(l.simplified());
    return linhas;
}

inline QStringList linhasPdf(const QByteArray& pdf) {
    QTemporaryDir d;
    const QString arquivo = d.filePath(QStringLiteral("r.pdf"));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size()) return {};
    f.close();
    return linhasPdf(arquivo);
}

// Page sizes of a PDF in points, as "595x842" (rounded).
inline QStringList tamanhosPaginas(const QString& arquivo) {
    QStringList t;
    const QString info = poppler(
        QStringLiteral("pdfinfo"),
        {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("9"), arquivo});
    static const QRegularExpression re(QStringLiteral("size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    for (auto it = re.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        t.append(QStringLiteral("%1x%2")
                     .arg(qRound(m.captured(1).toDouble()))
                     .arg(qRound(m.captured(2).toDouble())));
    }
    return t;
}

// How many lines hold the text.
inline int conta(const QStringList& linhas, const QString& texto) {
    int n = 0;
    for (const QString& l : linhas) n += int(l.count(texto));
    return n;
}

// The form of the ticket window showing ticket 000001 with its plate and one trailer.
inline qx::rel::ContextoTicket formulario(const QString& ticket = QStringLiteral("000001")) {
    qx::rel::ContextoTicket c;
    c.numeroTicket = ticket;
    c.placa = QStringLiteral("ABC1D23");
    c.acop1 = QStringLiteral("AAA1111");
    c.ufAcop1 = QStringLiteral("SP");
    c.legendaTipo = QStringLiteral("Nota Fiscal");
    c.nomeUsuario = QStringLiteral("Operador da Balança");
    c.loginUsuario = QStringLiteral("operador");
    return c;
}

}  // namespace teste
