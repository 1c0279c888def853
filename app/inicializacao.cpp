/*
 * Puts start-up together: it parses the command line, picks which Balanca.ini to use, maps the
 * data module's fields to scale settings, and owns the access-control connection. Inicializacao
 * runs the creation steps in a fixed order and appends each step's name to m_passos before running
 * it. Each failure is shown through the data module's dialogs, and start-up then goes on.
 * ControleUsuarios must outlive its service, which it resets before closing the connection.
 */
#include "app/inicializacao.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <csignal>

#include "access/conexaoacesso.h"
#include "access/usercontrol.h"
#include "app/compilacao.h"
#include "data/configuracao.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "scale/dispositivosbalanca.h"
#include "workflow/diariogravacao.h"
#include "workflow/gravacaorecupera.h"

namespace qx {

namespace {

// Removes every double quote, not only the outer ones: "\"ab\"c\"" becomes abc.
QString semAspas(QString s) { return s.remove(QLatin1Char('"')); }

}  // namespace

LinhaComando leLinhaComando(const QStringList& argumentos) {
    LinhaComando linha;
    QStringList posicionais;
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString& a = argumentos.at(i);
        // A "--ini" with no following argument is kept as a positional one. "--ini=" gives an
        // empty path, which caminhoIni treats as no command-line file.
        if (a == QLatin1String("--ini") && i + 1 < argumentos.size()) {
            linha.ini = argumentos.at(++i);
        } else if (a.startsWith(QLatin1String("--ini="))) {
            linha.ini = a.mid(6);
        } else {
            posicionais << a;
        }
    }
    // Only the first two positionals are used, and any further ones are ignored; with a single
    // positional argument, no login is present.
    if (posicionais.size() >= 2) {
        linha.login.login = semAspas(posicionais.at(0));
        linha.login.senha = semAspas(posicionais.at(1));
        linha.login.presentes = true;
    }
    return linha;
}

QString diretorioConfiguracaoSistema() { return QStringLiteral(QX_DIRETORIO_CONFIG); }

QString caminhoIni(const LinhaComando& linha, const QString& diretorioPrograma,
                   const QString& diretorioSistema) {
    // Relative paths from the command line or the environment resolve against the current
    // directory, not the program's.
    if (!linha.ini.isEmpty()) return QDir::current().absoluteFilePath(linha.ini);
    const QString env = QProcessEnvironment::systemEnvironment().value(QLatin1String(kVariavelIni));
    if (!env.isEmpty()) return QDir::current().absoluteFilePath(env);
    const QString nome = QStringLiteral("Balanca.ini");
    const QString aoLado = QDir(diretorioPrograma).filePath(nome);
    if (QFileInfo::exists(aoLado)) return aoLado;
    const QString doSistema = QDir(diretorioSistema).filePath(nome);
    // An empty system folder is skipped. When no file exists, the path beside the program is
    // returned even though it is missing.
    if (!diretorioSistema.isEmpty() && QFileInfo::exists(doSistema)) return doSistema;
    return aoLado;
}

ScaleSettings configuracaoBalanca(TDM& dm) {
    ScaleSettings s;
    s.Modelo = modeloBalancaDe(dm.Modelo);
    s.PesagemAut = formaPesagemDe(dm.PesagemAut);
    s.TempoIntervalo = dm.TempoIntervalo;
    s.FilaPesagem = dm.FilaPesagem;
    s.ExigirPesoEstavel = dm.ExigirPesoEstavel;
    s.EsperaPesoEstavel = dm.EsperaPesoEstavel;
    s.Porta = dm.Porta;
    s.BaudRate = dm.BaudRate;
    s.DataBits = dm.DataBits;
    s.Parity = dm.Parity;
    s.StopBits = dm.StopBits;
    s.FlowControl = dm.FlowControl;
    s.ExibirAbaTerminalConsulta = dm.ExibirAbaTerminalConsulta;
    const QString linux = QStringLiteral("Linux");
    IniFile& ini = dm.ini();
    for (int i = 1; i <= 8; ++i) {
        const QString com = QStringLiteral("COM%1").arg(i);
        // Ports with an empty or blank path are left out of PortasCOM.
        const QString caminho = ini.readString(linux, com).trimmed();
        if (!caminho.isEmpty()) s.PortasCOM[com] = caminho;
    }
    const QString biblioteca = ini.readString(linux, QStringLiteral("BibliotecaSaturno")).trimmed();
    if (!biblioteca.isEmpty()) s.BibliotecaSaturno = biblioteca;
    // The struct's own PortaSocket is the default when the key is missing; a value outside
    // 1..65535, such as 0 or 70000, keeps that default.
    const int porta = ini.readInteger(linux, QStringLiteral("PortaSocket"), s.PortaSocket);
    if (porta > 0 && porta < 65536) s.PortaSocket = quint16(porta);
    return s;
}

ControleUsuarios::ControleUsuarios(OperatorDialogs& dialogs, const Clock& clock)
    : m_dialogs(dialogs), m_clock(clock) {}

ControleUsuarios::~ControleUsuarios() {
    // The service holds a handle of the connection: it goes first, then the connection is closed and
    // removed.
    m_userControl.reset();
    // With no valid connection, as when conecta never ran, there is nothing to close or remove.
    if (!m_conexao.isValid()) return;
    const QString nome = m_conexao.connectionName();
    m_conexao.close();
    // The handle is emptied before removeDatabase, because Qt warns about and keeps a connection
    // that is still in use.
    m_conexao = QSqlDatabase();
    QSqlDatabase::removeDatabase(nome);
}

bool ControleUsuarios::conecta(const IniFile& ini) {
    // The old service goes first because it refers to the connection that is about to be reopened.
    m_userControl.reset();
    m_cfg = leConfiguracaoAcesso(ini);
    const bool ok = conectaControleUsuarios(m_conexao, m_cfg, m_dialogs);
    // Firebird's client library catches SIGINT and SIGTERM to close its attachments and then lets the
    // process run on: Ctrl+C and kill would no longer end the program. Their default action comes back.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // The service is created even when the connection failed, so userControl() is non-null after
    // any conecta call.
    m_userControl = std::make_unique<UserControl>(m_conexao, m_cfg, m_clock);
    // Sessions left by a program of this machine that was killed are not listed as connected.
    if (ok) m_userControl->removeSessoesOrfas();
    return ok;
}

Inicializacao::Inicializacao(TDM& dm, DispositivosBalanca* balanca) : m_dm(dm), m_balanca(balanca) {}

void Inicializacao::criaModuloDados(const QString& caminhoIni) {
    OperatorDialogs& dialogs = m_dm.dialogs();
    // The communication test is switched off before the file is read, so none of the steps below
    // runs with it on.
    m_dm.TesteComAtivo = false;
    if (m_balanca) m_balanca->setTesteCom(false, nullptr);

    m_passos << QStringLiteral("ini");
    if (const Sucesso ini = m_dm.abreIni(caminhoIni); !ini)
        dialogs.erro(
            QStringLiteral("Erro ao abrir o arquivo de configuração %1: %2").arg(caminhoIni, ini.erro()));

    // When the window opens here, "chaves" then runs again and the configuration is read a second
    // time, so the values the window saved are taken.
    if (m_dm.bdNomeVazio()) {
        m_passos << QStringLiteral("configuracoes");
        // The window shows the defaults of a new file rather than empty fields; the keys written here are
        // the ones the next step would write.
        if (const Sucesso chaves = m_dm.gravaChavesFaltantes(PadroesSerial{}); !chaves)
            dialogs.erro(QStringLiteral("Erro ao gravar o arquivo de configuração: ") + chaves.erro());
        m_dm.leConfiguracao();
        if (m_abreConfiguracoes) m_abreConfiguracoes();
    }

    m_passos << QStringLiteral("chaves");
    if (const Sucesso chaves = m_dm.gravaChavesFaltantes(PadroesSerial{}); !chaves)
        dialogs.erro(QStringLiteral("Erro ao gravar o arquivo de configuração: ") + chaves.erro());
    m_passos << QStringLiteral("configuracao");
    m_dm.leConfiguracao();
    if (m_acesso) {
        m_passos << QStringLiteral("acesso");
        m_acesso->conecta(m_dm.ini());
    }
    blocoFinal();
}

void Inicializacao::blocoFinal() {
    OperatorDialogs& dialogs = m_dm.dialogs();
    // The scale step below still runs when there is no data directory or the connection failed.
    if (m_dm.DiretorioDados.isEmpty()) {
        // Without a data directory the table steps would work on the current directory.
        dialogs.erro(
            QStringLiteral("Diretório de dados não informado (Apollo.BDNome). "
                           "As tabelas não foram abertas."));
    } else {
        m_passos << QStringLiteral("conexao");
        if (const Sucesso conexao = m_dm.apontaDiretorioDados(); !conexao) {
            dialogs.erro(QStringLiteral("Erro ao conectar o diretório de dados %1: %2")
                             .arg(m_dm.DiretorioDados, conexao.erro()));
        } else {
            m_passos << QStringLiteral("dadossis");
            // Both of the next steps run even when DADOSSIS could not be read.
            if (const Sucesso dadosSis = m_dm.leDadosSis(); !dadosSis)
                dialogs.erro(QStringLiteral("Erro ao ler DADOSSIS.DBF: ") + dadosSis.erro());
            m_passos << QStringLiteral("tabelas");
            if (const Sucesso empresa = m_dm.verificaEmpresaETabelas(); !empresa)
                dialogs.erro(QStringLiteral("Erro ao ler os dados da empresa: ") + empresa.erro());
            // A ticket save this station left unfinished (a crash, a power cut) is finished or undone now.
            DiarioGravacao diario(DiarioGravacao::arquivoDaEstacao(m_dm.ini().path()));
            // Recovery runs only after the data directory connected, since it works on the data
            // module's tables and the station file named after the open Balanca.ini.
            if (const auto r = recuperaGravacao(m_dm, diario); !r)
                dialogs.erro(
                    QStringLiteral("Não foi possível concluir ou desfazer a gravação interrompida: ") +
                    r.erro());
        }
    }
    if (m_balanca) {
        m_passos << QStringLiteral("balanca");
        // A failing device is reported as information rather than as an error. For example, a run
        // with an empty BDNome, access control and a scale that all succeed records ini,
        // configuracoes, chaves, configuracao, acesso, conexao, dadossis, tabelas, balanca.
        if (const Sucesso configurada = m_balanca->configuraDispositivo(configuracaoBalanca(m_dm));
            !configurada)
            dialogs.informacao(configurada.erro());
    }
}

}  // namespace qx
