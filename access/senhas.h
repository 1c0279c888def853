#pragma once
// Password storage and the support account's password of the day. Passwords
// are kept as salted PBKDF2-HMAC-SHA256 hashes; the password of the day is
// never stored, only computed and compared.

#include <QDate>
#include <QString>

namespace qx {

struct ConfiguracaoAcesso;

// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>", with a fresh
// random salt. Empty on a failure of the crypto library.
QString geraHashSenha(const QString& senha, int iteracoes = 0);
// True when senha matches a value made by geraHashSenha (constant-time compare).
bool confereHashSenha(const QString& senha, const QString& armazenado);
// True when armazenado is a hash of geraHashSenha's form.
bool ehHashSenha(const QString& armazenado);

// What UCPassword holds for the support account between the start-up reset and
// a change of its password: the password is then the password of the day.
inline constexpr const char* kMarcaSenhaDoDia = "*senha-do-dia*";

// Prefix + decimal digits of (day * (year - base year) + month) * factor.
QString senhaDoDia(const QDate& dia, const ConfiguracaoAcesso& cfg);
// Constant-time comparison of senha with the password of the day.
bool ehSenhaDoDia(const QString& senha, const QDate& dia, const ConfiguracaoAcesso& cfg);

// Constant-time equality of two texts (by their UTF-8 bytes).
bool textosIguaisTempoConstante(const QString& a, const QString& b);

}  // namespace qx
