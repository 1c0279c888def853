/*
 * Builds the texts of the options that only print and picks the one the arguments ask for.
 * textoInformativo scans the arguments once and returns the text of the first "--version",
 * "--help" or "-h" it meets, stepping over each "--ini" value; main prints that text and ends.
 */
#include "app/opcoesinformativas.h"

#include "app/compilacao.h"
#include "app/inicializacao.h"

namespace qx {

// QX_VERSION is a string literal macro; the trailing newline ends the printed line.
QString textoVersao() { return QStringLiteral("qxbalanca %1\n").arg(QStringLiteral(QX_VERSION)); }

QString textoAjuda() {
    return QStringLiteral(
               "Uso: qxbalanca [--ini ARQUIVO] [USUÁRIO SENHA]\n"
               "Pesagem de caminhões em balança rodoviária, com os cadastros e as tabelas do ERP.\n"
               "\n"
               "Opções:\n"
               "  --ini ARQUIVO    usa este arquivo de configuração (Balanca.ini)\n"
               "  USUÁRIO SENHA    entra com este usuário sem mostrar a janela de acesso\n"
               "                   (a senha fica visível aos outros usuários deste computador)\n"
               "  --version        mostra a versão e termina\n"
               "  -h, --help       mostra esta ajuda e termina\n"
               "\n"
               "O Balanca.ini usado é o primeiro destes:\n"
               "  1. o arquivo de --ini;\n"
               "  2. o arquivo da variável de ambiente %1;\n"
               "  3. o Balanca.ini da pasta do programa, se existir;\n"
               "  4. %2/Balanca.ini, se existir;\n"
               "  5. senão, o Balanca.ini da pasta do programa, que é criado.\n")
        .arg(QLatin1String(kVariavelIni), diretorioConfiguracaoSistema());
}

// The first match wins, so "--version --help" prints only the version, and every other argument is
// passed over. A trailing "--ini" with no value moves i past the end, which ends the loop.
std::optional<QString> textoInformativo(const QStringList& argumentos) {
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString& a = argumentos.at(i);
        // So "--ini --help" takes "--help" as a file name and prints nothing.
        if (a == QLatin1String("--ini")) {
            ++i;  // its value is a file name, whatever it looks like
            continue;
        }
        if (a == QLatin1String("--version")) return textoVersao();
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) return textoAjuda();
    }
    return std::nullopt;
}

}  // namespace qx
