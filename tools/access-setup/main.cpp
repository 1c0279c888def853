// qxaccess-setup: creates the access-control database QXZUNQUC.FDB when it is
// new, its four tables when missing and, with --demo, the support account and
// two demo users. Passwords never go on the command line: the database
// password comes from Balanca.ini (UserControl.senha) or QX_FIREBIRD_SENHA,
// the demo passwords from QX_DEMO_SENHA_ADMIN and QX_DEMO_SENHA_OPERADOR.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "access/conexaoacesso.h"
#include "access/configuracaoacesso.h"
#include "access/instalacao.h"
#include "data/inifile.h"
#include "data/seams/clock.h"

// Builds the access configuration in order of rising precedence: defaults, then an optional INI
// file, then command-line options, then the environment. It then runs instalaAcesso. Exit code 2
// means bad input, 1 means a failed installation and 0 means success.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qxaccess-setup"));
    QTextStream out(stdout), err(stderr);

    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Cria o banco de controle de usuários (SENHA/QXZUNQUC.FDB) e suas tabelas.\n"
                       "Senha do banco: UserControl.senha do Balanca.ini ou a variável QX_FIREBIRD_SENHA.\n"
                       "Senhas de demonstração: variáveis QX_DEMO_SENHA_ADMIN e QX_DEMO_SENHA_OPERADOR."));
    p.addHelpOption();
    p.addOption({QStringLiteral("ini"),
                 QStringLiteral("Balanca.ini de onde ler [UserControl] e [ControleAcesso]."),
                 QStringLiteral("arquivo")});
    p.addOption({QStringLiteral("diretorio"), QStringLiteral("Raiz do ERP (o banco fica em <raiz>/SENHA)."),
                 QStringLiteral("pasta")});
    p.addOption({QStringLiteral("ip"),
                 QStringLiteral("Servidor (host ou host/porta); \"local\": motor embarcado."),
                 QStringLiteral("servidor")});
    p.addOption({QStringLiteral("usuario"), QStringLiteral("Usuário do banco (padrão SYSDBA)."),
                 QStringLiteral("usuario")});
    p.addOption({QStringLiteral("demo"), QStringLiteral("Cria o usuário de suporte, ADMIN e OPERADOR.")});
    p.process(app);

    qx::ConfiguracaoAcesso cfg = qx::configuracaoAcessoPadrao();
    // The SYSDBA default holds only without --ini, because reading the INI file replaces the whole
    // configuration, user included.
    cfg.usuario = QStringLiteral("SYSDBA");
    if (p.isSet(QStringLiteral("ini"))) {
        qx::IniFile ini;
        const qx::Sucesso lido = ini.load(p.value(QStringLiteral("ini")));
        // A file that loads but did not exist is rejected as well, so a mistyped path never runs
        // on defaults.
        if (!lido || !ini.existed()) {
            err << "Não foi possível ler " << p.value(QStringLiteral("ini")) << ": " << lido.erro()
                << Qt::endl;
            return 2;
        }
        cfg = qx::leConfiguracaoAcesso(ini);
    }
    // Each of these options, when given, overrides the same field read from the INI file.
    if (p.isSet(QStringLiteral("diretorio"))) cfg.diretorio = p.value(QStringLiteral("diretorio"));
    if (p.isSet(QStringLiteral("ip"))) cfg.ip = p.value(QStringLiteral("ip"));
    if (p.isSet(QStringLiteral("usuario"))) cfg.usuario = p.value(QStringLiteral("usuario"));
    // The environment password overrides UserControl.senha from the INI file.
    if (qEnvironmentVariableIsSet("QX_FIREBIRD_SENHA")) cfg.senha = qEnvironmentVariable("QX_FIREBIRD_SENHA");
    // The database lives under diretorio, so the run stops when neither the INI file nor the
    // option supplied one.
    if (cfg.diretorio.isEmpty()) {
        err << "Informe --diretorio ou --ini." << Qt::endl;
        return 2;
    }

    qx::OpcoesInstalacao op;
    op.demo = p.isSet(QStringLiteral("demo"));
    if (op.demo) {
        op.senhaAdmin = qEnvironmentVariable("QX_DEMO_SENHA_ADMIN");
        op.senhaOperador = qEnvironmentVariable("QX_DEMO_SENHA_OPERADOR");
        // Both demo passwords must be non-empty; --demo without them stops before any database
        // work.
        if (op.senhaAdmin.isEmpty() || op.senhaOperador.isEmpty()) {
            err << "--demo precisa de QX_DEMO_SENHA_ADMIN e QX_DEMO_SENHA_OPERADOR." << Qt::endl;
            return 2;
        }
    }

    qx::Clock relogio;
    QStringList relato;
    const qx::Sucesso ok = qx::instalaAcesso(cfg, op, relogio, &relato);
    // The report lines are printed before the outcome is checked, so the steps completed before a
    // failure still show.
    for (const QString& linha : relato) out << linha << Qt::endl;
    if (!ok) {
        err << "Falha: " << ok.erro() << Qt::endl;
        return 1;
    }
    out << "Banco de controle de usuários pronto: " << qx::textoConexaoAcesso(cfg) << Qt::endl;
    return 0;
}
