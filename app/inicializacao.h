#pragma once
// The program's start-up on top of the data module's routines: the configuration file, the data
// directory, the company record, the missing tables and the scale device (the data module's creation),
// the login arguments of the command line, and where Balanca.ini is found.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "access/configuracaoacesso.h"
#include "scale/scalesettings.h"

namespace qx {

class Clock;
class DispositivosBalanca;
class IniFile;
class OperatorDialogs;
class TDM;
class UserControl;

// The access control of one run: its settings, the connection opened by the data module's creation and the
// service on that connection. The program creates it after the data module and frees it before, after the
// main window; the connection stays open in between.
class ControleUsuarios {
public:
    ControleUsuarios(OperatorDialogs& dialogs, const Clock& clock);
    ~ControleUsuarios();
    ControleUsuarios(const ControleUsuarios&) = delete;
    ControleUsuarios& operator=(const ControleUsuarios&) = delete;

    // The step of the data module's creation: reads the settings from the open Balanca.ini, closes and
    // opens the connection (a failure shows its message and start-up goes on) and creates the service on
    // it. False when the connection failed.
    bool conecta(const IniFile& ini);

    // Null until conecta() ran.
    UserControl* userControl() const { return m_userControl.get(); }
    const ConfiguracaoAcesso& configuracao() const { return m_cfg; }
    const QSqlDatabase& conexao() const { return m_conexao; }

private:
    OperatorDialogs& m_dialogs;
    const Clock& m_clock;
    ConfiguracaoAcesso m_cfg;
    QSqlDatabase m_conexao;
    std::unique_ptr<UserControl> m_userControl;
};

// The optional login name and password of the command line, double quotes removed; used only when both
// are present.
struct ArgumentosLogin {
    QString login;
    QString senha;
    bool presentes = false;
};

// What the command line says besides the login: "--ini CAMINHO" (or "--ini=CAMINHO") names the
// configuration file; every other argument is positional.
struct LinhaComando {
    QString ini;
    ArgumentosLogin login;
};
LinhaComando leLinhaComando(const QStringList& argumentos);  // argumentos without the program name

// The system settings folder of the installed program (the build's, /etc/qxbalanca for a package).
QString diretorioConfiguracaoSistema();

// Balanca.ini, the first of: the file of the command line; the file of the environment variable
// QXBALANCA_INI; the one beside the program when it exists; the one in the system settings folder when it
// exists (an installed program's, /etc/qxbalanca); else the one beside the program, which start-up creates.
QString caminhoIni(const LinhaComando& linha, const QString& diretorioPrograma,
                   const QString& diretorioSistema = diretorioConfiguracaoSistema());
inline constexpr const char* kVariavelIni = "QXBALANCA_INI";

// The scale settings from the data module's fields and the Linux keys of Balanca.ini: [Linux] COM1 to
// COM8 (device paths of the old port names), BibliotecaSaturno, PortaSocket.
ScaleSettings configuracaoBalanca(TDM& dm);

class Inicializacao {
public:
    // Opens the settings window when Apollo.BDNome is empty; the window writes what the operator saves
    // into the data module's Balanca.ini.
    using AbreConfiguracoes = std::function<void()>;

    Inicializacao(TDM& dm, DispositivosBalanca* balanca);
    void setAbreConfiguracoes(AbreConfiguracoes f) { m_abreConfiguracoes = std::move(f); }
    // The access control the creation connects; without one that step is left out.
    void setControleUsuarios(ControleUsuarios* acesso) { m_acesso = acesso; }

    // DataModuleCreate: never stops the program; failures are shown through the data module's dialogs.
    void criaModuloDados(const QString& caminhoIni);

    // The steps that ran, in order, for the log and the tests.
    const QStringList& passos() const { return m_passos; }

private:
    void blocoFinal();

    TDM& m_dm;
    DispositivosBalanca* m_balanca;
    ControleUsuarios* m_acesso = nullptr;
    AbreConfiguracoes m_abreConfiguracoes;
    QStringList m_passos;
};

}  // namespace qx
