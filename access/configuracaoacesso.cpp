/*
 * Reads the access settings from Balanca.ini and fills any ControleAcesso key the file lacks from
 * the built-in resource. leConfiguracaoAcesso reads the UserControl section itself, and both entry
 * points then share leControle, which prefers the file and falls back to the resource key by key.
 * configuracaoAcessoPadrao passes an empty IniFile, so every ControleAcesso value comes from the
 * resource.
 */
#include "access/configuracaoacesso.h"

#include "data/configuracao.h"
#include "data/inifile.h"

namespace qx {

namespace {

const QString kSecao = QStringLiteral("ControleAcesso");

// A load failure is ignored; the numeric reads below then fall back to the 0 passed as their
// default.
IniFile padroes() {
    IniFile ini;
    (void)ini.load(QStringLiteral(":/access/controleacesso.ini"));  // built into the program
    return ini;
}

void leControle(ConfiguracaoAcesso& c, const IniFile& ini, const IniFile& pad) {
    auto s = [&](const char* chave) {
        const auto v = ini.value(kSecao, QLatin1String(chave));
        // A key that is present but blank counts as missing.
        if (v && !v->trimmed().isEmpty()) return *v;
        return pad.readString(kSecao, QLatin1String(chave));
    };
    auto n = [&](const char* chave) {
        const int fallback = pad.readInteger(kSecao, QLatin1String(chave), 0);
        const int v = ini.readInteger(kSecao, QLatin1String(chave), fallback);
        // Zero, negative or unreadable numbers fall back to the resource value; for example,
        // SenhaDiaFator=0 in the file yields the default factor.
        return v > 0 ? v : fallback;
    };
    c.senhaMestra = leSenhaProtegida(s("SenhaMestra"));
    c.senhaDiaPrefixo = s("SenhaDiaPrefixo").trimmed();
    c.senhaDiaAnoBase = n("SenhaDiaAnoBase");
    c.senhaDiaFator = n("SenhaDiaFator");
    c.senhaInicial = leSenhaProtegida(s("SenhaInicial"));
    c.emailSuporte = s("EmailSuporte").trimmed();
    c.senhaTamanhoMinimo = n("SenhaTamanhoMinimo");
}

}  // namespace

bool ConfiguracaoAcesso::embarcado() const {
    const QString h = ip.trimmed();
    return h.isEmpty() || h.compare(QLatin1String("local"), Qt::CaseInsensitive) == 0;
}

ConfiguracaoAcesso configuracaoAcessoPadrao() {
    ConfiguracaoAcesso c;
    c.ip = QStringLiteral("local");
    const IniFile pad = padroes();
    leControle(c, IniFile(), pad);
    return c;
}

ConfiguracaoAcesso leConfiguracaoAcesso(const IniFile& ini) {
    ConfiguracaoAcesso c;
    const QString uc = QStringLiteral("UserControl");
    c.ip = ini.readString(uc, QStringLiteral("IP")).trimmed();
    c.diretorio = ini.readString(uc, QStringLiteral("diretorio")).trimmed();
    // Trailing separators are stripped but at least one character is kept, so "C:\ERP\" becomes
    // "C:\ERP" and a lone "/" stays "/".
    while (c.diretorio.size() > 1 &&
           (c.diretorio.endsWith(QLatin1Char('\\')) || c.diretorio.endsWith(QLatin1Char('/'))))
        c.diretorio.chop(1);
    c.dll = ini.readString(uc, QStringLiteral("dll")).trimmed();
    c.usuario = ini.readString(uc, QStringLiteral("usuario")).trimmed();
    c.senha = leSenhaProtegida(ini.readString(uc, QStringLiteral("senha")));
    leControle(c, ini, padroes());
    return c;
}

}  // namespace qx
