#pragma once
// What the access control needs from Balanca.ini: the UserControl section
// (database) and the ControleAcesso section (support account, master password,
// initial password). The ControleAcesso keys are never written back; missing
// ones take the defaults of the resource file controleacesso.ini.

#include <QString>

namespace qx {

class IniFile;

struct ConfiguracaoAcesso {
    // UserControl section.
    QString ip;         // server; "local" or empty: the embedded engine on a local file
    QString diretorio;  // ERP root on that server, without a trailing separator
    QString dll;        // client library named by the settings (see conexaoacesso.h)
    QString usuario;    // database user
    QString senha;      // database password

    // ControleAcesso section.
    QString senhaMestra;      // command-line master password of the ERP interface
    QString senhaDiaPrefixo;  // two letters that open the support password of the day
    int senhaDiaAnoBase = 0;
    int senhaDiaFator = 0;
    QString senhaInicial;  // the pack's initial password of a new support account
    QString emailSuporte;  // the maker's support e-mail address
    int senhaTamanhoMinimo = 4;

    QString aplicacaoId = QStringLiteral("QX Balança");

    // True when the embedded engine opens the database file directly.
    bool embarcado() const;
};

// Reads both sections from an open Balanca.ini.
ConfiguracaoAcesso leConfiguracaoAcesso(const IniFile& ini);
// The defaults alone (the UserControl part empty, ip "local").
ConfiguracaoAcesso configuracaoAcessoPadrao();

}  // namespace qx
