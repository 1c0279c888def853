/*
 * Hashes passwords with salted PBKDF2-HMAC-SHA256 through OpenSSL, storing scheme, iteration
 * count, salt and hash joined by '$'. A password is verified by recomputing the hash with the
 * stored parameters. Plaintext UTF-8 copies are wiped after use, and comparisons use
 * CRYPTO_memcmp, so their time does not depend on where the bytes differ. The password of the day
 * is a pure function of the date and the configured prefix, base year and factor.
 */
#include "access/senhas.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QByteArray>
#include <QStringList>

#include "access/configuracaoacesso.h"

namespace qx {

namespace {

// Used when the caller passes zero or a negative count. Stored hashes carry their own count, so
// changing this value leaves existing hashes valid.
constexpr int kIteracoesPadrao = 120000;
constexpr int kTamanhoSal = 16;
constexpr int kTamanhoHash = 32;
const QString kEsquema = QStringLiteral("pbkdf2-sha256");

QByteArray pbkdf2(const QByteArray& senha, const QByteArray& sal, int iteracoes) {
    QByteArray saida(kTamanhoHash, '\0');
    const int ok =
        PKCS5_PBKDF2_HMAC(senha.constData(), int(senha.size()),
                          reinterpret_cast<const unsigned char*>(sal.constData()), int(sal.size()), iteracoes,
                          EVP_sha256(), int(saida.size()), reinterpret_cast<unsigned char*>(saida.data()));
    // An empty result makes geraHashSenha return empty and makes bytesIguais reject the
    // comparison.
    return ok == 1 ? saida : QByteArray();
}

bool bytesIguais(const QByteArray& a, const QByteArray& b) {
    // Empty inputs never match, so a hash that failed to compute, or a stored hash whose base64
    // decodes to nothing, never verifies.
    if (a.size() != b.size() || a.isEmpty()) return false;
    return CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

}  // namespace

QString geraHashSenha(const QString& senha, int iteracoes) {
    if (iteracoes <= 0) iteracoes = kIteracoesPadrao;
    QByteArray sal(kTamanhoSal, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sal.data()), int(sal.size())) != 1) return {};
    QByteArray utf8 = senha.toUtf8();
    const QByteArray hash = pbkdf2(utf8, sal, iteracoes);
    OPENSSL_cleanse(utf8.data(), size_t(utf8.size()));
    if (hash.isEmpty()) return {};
    return QStringList{kEsquema, QString::number(iteracoes), QString::fromLatin1(sal.toBase64()),
                       QString::fromLatin1(hash.toBase64())}
        .join(QLatin1Char('$'));
}

bool ehHashSenha(const QString& armazenado) {
    const QStringList p = armazenado.split(QLatin1Char('$'));
    // Requires exactly four '$' fields, the known scheme and a positive count; the salt and hash
    // texts are not checked here.
    return p.size() == 4 && p[0] == kEsquema && p[1].toInt() > 0;
}

bool confereHashSenha(const QString& senha, const QString& armazenado) {
    if (!ehHashSenha(armazenado)) return false;
    const QStringList p = armazenado.split(QLatin1Char('$'));
    const int iteracoes = p[1].toInt();
    const QByteArray sal = QByteArray::fromBase64(p[2].toLatin1());
    const QByteArray esperado = QByteArray::fromBase64(p[3].toLatin1());
    QByteArray utf8 = senha.toUtf8();
    const QByteArray calculado = pbkdf2(utf8, sal, iteracoes);
    OPENSSL_cleanse(utf8.data(), size_t(utf8.size()));
    return bytesIguais(calculado, esperado);
}

bool textosIguaisTempoConstante(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    // Compare digests so that the time does not depend on where they differ or on the length.
    unsigned char dx[EVP_MAX_MD_SIZE], dy[EVP_MAX_MD_SIZE];
    unsigned int nx = 0, ny = 0;
    if (EVP_Digest(x.constData(), size_t(x.size()), dx, &nx, EVP_sha256(), nullptr) != 1) return false;
    if (EVP_Digest(y.constData(), size_t(y.size()), dy, &ny, EVP_sha256(), nullptr) != 1) return false;
    return nx == ny && CRYPTO_memcmp(dx, dy, nx) == 0 && x.size() == y.size();
}

QString senhaDoDia(const QDate& dia, const ConfiguracaoAcesso& cfg) {
    // Example with base year 2000, factor 7 and prefix "QX": 15 March 2024 gives (15 * 24 + 3) * 7
    // = 2541, so the password is "QX2541". qint64 keeps the product from overflowing int.
    const qint64 numero =
        (qint64(dia.day()) * (dia.year() - cfg.senhaDiaAnoBase) + dia.month()) * qint64(cfg.senhaDiaFator);
    return cfg.senhaDiaPrefixo + QString::number(numero);
}

bool ehSenhaDoDia(const QString& senha, const QDate& dia, const ConfiguracaoAcesso& cfg) {
    // Refused when the prefix is empty or the factor is zero, since the computed password would
    // then be digits alone or always the prefix followed by 0.
    if (senha.isEmpty() || cfg.senhaDiaPrefixo.isEmpty() || cfg.senhaDiaFator == 0) return false;
    return textosIguaisTempoConstante(senha, senhaDoDia(dia, cfg));
}

}  // namespace qx
