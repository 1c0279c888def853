#include "app/lancadorerp.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFileInfo>
#include <QProcess>

#include "data/caminhos.h"
#include "data/configuracao.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"

namespace qx {

namespace {

bool digitoNaoZero(QChar c) { return c.isDigit() && c != QLatin1Char('0'); }

// Writes all of data to fd; false on any error.
bool escreveTudo(int fd, const QByteArray& data) {
    qsizetype feito = 0;
    while (feito < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + feito, size_t(data.size() - feito));
        if (n < 0) return false;
        feito += n;
    }
    return true;
}

}  // namespace

QString numeroEmpresaErp(const QString& diretorioDados) {
    QString d = diretorioDados;
    // "D:\SIS\FIRMA2\" and "/srv/sis/FIRMA2/" name the same company as without the separator.
    while (d.size() > 1 && (d.endsWith(QLatin1Char('/')) || d.endsWith(QLatin1Char('\\')))) d.chop(1);
    if (d.size() < 3) return diretorioDados;
    const QChar c1 = d.at(d.size() - 3), c2 = d.at(d.size() - 2), c3 = d.at(d.size() - 1);
    if (c1.isDigit()) return digitoNaoZero(c1) ? d.right(3) : diretorioDados;
    if (c2.isDigit()) return digitoNaoZero(c2) ? d.right(2) : diretorioDados;
    return QString(c3);
}

LancadorProcessoErp::LancadorProcessoErp(TDM& dm, OperatorDialogs& dialogs) : m_dm(dm), m_dialogs(dialogs) {}

ChamadaErp LancadorProcessoErp::montaChamada(const QString& opcao, const QString& extra1,
                                             const QString& extra2) const {
    ChamadaErp c;
    IniFile& ini = m_dm.ini();
    c.programa = ini.readString(QStringLiteral("ERP"), QStringLiteral("Programa")).trimmed();
    c.senha = leSenhaProtegida(ini.readString(QStringLiteral("ERP"), QStringLiteral("Senha")));
    c.argumentos = {m_dm.usuarioLogado(),
                    numeroEmpresaErp(m_dm.DiretorioDados),
                    opcao,
                    QString::fromLatin1(kTokenChamador),
                    extra1,
                    extra2};
    return c;
}

QString LancadorProcessoErp::inicia(const ChamadaErp& chamada) {
    if (chamada.programa.isEmpty())
        return QStringLiteral(
            "Programa do ZUNQ não configurado (chave Programa da seção [ERP] do Balanca.ini).");
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return QStringLiteral("Não foi possível preparar a chamada do ZUNQ.");
    // The pipe holds the password line before the program starts; the program reads it and then end of
    // file. A password longer than the pipe's buffer is not a password.
    const bool escrita = escreveTudo(fds[1], chamada.senha.left(1024).toUtf8() + '\n');
    ::close(fds[1]);
    if (!escrita) {
        ::close(fds[0]);
        return QStringLiteral("Não foi possível preparar a chamada do ZUNQ.");
    }
    QProcess processo;
    processo.setProgram(chamada.programa);
    processo.setArguments(chamada.argumentos);
    processo.setStandardInputFile(QStringLiteral("/dev/fd/%1").arg(fds[0]));
    // Detached: the ERP's window outlives this program's, as it does when the ERP is opened by hand.
    const bool ok = processo.startDetached();
    ::close(fds[0]);
    if (ok) return {};
    return QStringLiteral("Não foi possível executar o ZUNQ (%1): %2")
        .arg(chamada.programa, QFileInfo::exists(chamada.programa)
                                   ? QStringLiteral("o programa não pôde ser iniciado.")
                                   : QStringLiteral("programa não encontrado."));
}

bool LancadorProcessoErp::ExecutaQXZUNQxHarbour(const QString& opcao, bool, const QString&,
                                                const QString& extra1, const QString& extra2) {
    const QString erro = inicia(montaChamada(opcao, extra1, extra2));
    if (erro.isEmpty()) return true;
    m_dialogs.erro(erro);
    return false;
}

}  // namespace qx
