/*
 * Pure readers that turn indicator bytes into weight texts and settled-weight states, one function
 * per protocol, all built on a one-byte-per-character Latin-1 view and a strict integer reader.
 * For Toledo 9091, recortaQuadro9091 cuts a frame first, and the frame readers then look at it.
 * The Saturno, Jundiaí, Toledo and Digitron readers each take a whole response. calculaLiquido and
 * interpretaMensagemSocket turn the live weight text into the ticket's figures and the socket's
 * shown weight. No state is kept between calls.
 */
#include "scale/protocolos.h"

#include <cmath>

namespace qx {

QString SomenteDigitos(const QString& texto) {
    QString out;
    out.reserve(texto.size());
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out.append(c);
    return out;
}

QString bytesComoTexto(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

// Only leading blanks are skipped, so trailing blanks fail: " -12" gives -12, while "12 " gives
// nullopt. A lone sign also gives nullopt, because no digit follows it.
std::optional<qint64> textoParaInteiro(const QString& texto) {
    int i = 0;
    const int n = int(texto.size());
    while (i < n && texto[i] == QLatin1Char(' ')) ++i;
    bool negativo = false;
    if (i < n && (texto[i] == QLatin1Char('-') || texto[i] == QLatin1Char('+'))) {
        negativo = texto[i] == QLatin1Char('-');
        ++i;
    }
    if (i >= n) return std::nullopt;
    qint64 v = 0;
    for (; i < n; ++i) {
        const QChar c = texto[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        // This stops v*10+9 from passing the qint64 maximum, so an overlong run of digits gives
        // nullopt instead of wrapping.
        if (v > (std::numeric_limits<qint64>::max() - 9) / 10) return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
    }
    return negativo ? -v : v;
}

Quadro9091 recortaQuadro9091(const QByteArray& lido) {
    const QByteArray janela = lido.left(kLeituraMaxima9091);
    Quadro9091 q;
    const qsizetype stx = janela.indexOf(kStx);
    q.temStx = stx >= 0;
    // With no STX the cut starts at byte 0, but temStx stays false, so completo() fails and every
    // frame reader returns nullopt.
    q.quadro = janela.mid(q.temStx ? stx : 0, kTamanhoQuadro9091);
    return q;
}

std::optional<QString> pesoQuadro9091(const Quadro9091& q) {
    if (!q.completo()) return std::nullopt;
    // Bytes 4 to 9 are the six weight digits that follow the STX at 0 and the status bytes at 1 to
    // 3.
    const auto peso = textoParaInteiro(bytesComoTexto(q.quadro.mid(4, 6)));
    if (!peso) return std::nullopt;
    // Written back as a number (no leading zeros); the sign goes with the digit filter.
    return SomenteDigitos(QString::number(*peso));
}

std::optional<Status9091> status9091(const Quadro9091& q) {
    if (!q.completo()) return std::nullopt;
    // Byte 2 is status word B: STX sits at 0 and status A at 1.
    const auto b = static_cast<unsigned char>(q.quadro[2]);
    Status9091 s;
    s.negativo = b & 0x02;
    s.foraDeFaixa = b & 0x04;
    s.movimento = b & 0x08;
    return s;
}

EstadoPeso estado9091(const Quadro9091& q) {
    const auto s = status9091(q);
    if (!s) return EstadoPeso::Desconhecido;
    return s->movimento || s->foraDeFaixa ? EstadoPeso::EmMovimento : EstadoPeso::Estavel;
}

namespace {

// Index (0-based) of the first c in either case, or -1.
qsizetype primeiraLetra(const QByteArray& r, char maiuscula) {
    // The lowercase form is found by ASCII offset, so maiuscula must be 'A' to 'Z'.
    const char minuscula = char(maiuscula - 'A' + 'a');
    for (qsizetype i = 0; i < r.size(); ++i)
        if (r[i] == maiuscula || r[i] == minuscula) return i;
    return -1;
}

}  // namespace

QString campoSaturno(const QByteArray& resposta) {
    qsizetype pos = primeiraLetra(resposta, 'E');
    // Index 7 is the first that leaves seven characters before it. An 'E' earlier than that, or no
    // 'E' at all, switches to 'O'. For example, "+001234E" has its E at 7 and gives the field
    // "+001234".
    if (pos < 7) pos = primeiraLetra(resposta, 'O');  // 1-based position 8 or later
    if (pos < 7) return {};
    QByteArray campo = resposta.mid(pos - 7, 7);
    for (char& c : campo) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes 0xB0 to 0xB9 become '0' to '9' by subtracting 0xB0, so 0xB5 becomes '5'.
        if (u >= 0xB0 && u <= 0xB9) c = char('0' + (u - 0xB0));
    }
    return bytesComoTexto(campo);
}

QString pesoSaturno(const QByteArray& resposta) {
    const QString campo = campoSaturno(resposta);
    return campo.trimmed().isEmpty() ? QStringLiteral("-1") : campo;
}

EstadoPeso estadoSaturno(const QByteArray& resposta) {
    const qsizetype e = primeiraLetra(resposta, 'E');
    // 'E' is checked first, so an 'E' at index 7 or later means stable even when an 'O' comes
    // earlier.
    if (e >= 7) return EstadoPeso::Estavel;
    const qsizetype o = primeiraLetra(resposta, 'O');
    if (o >= 7) return EstadoPeso::EmMovimento;
    return EstadoPeso::Desconhecido;
}

QString respostaJundiai(const QByteArray& pacote) { return bytesComoTexto(pacote).trimmed(); }

QString campoJundiai(const QString& r) {
    const qsizetype barra = r.indexOf(QLatin1Char('/'));
    // The field is everything up to four characters before the slash. For example, "1500ABCD/" has
    // its slash at 8 and gives "1500". A slash before index 4 gives an empty field.
    if (barra < 4) return {};
    return r.left(barra - 4);
}

QString codigoNaoNumerico(const QString& campo) {
    // Only the first character decides, so any other start, a digit included, gives "0".
    if (campo.startsWith(QLatin1Char('I'))) return QStringLiteral("-1");
    if (campo.startsWith(QLatin1Char('N'))) return QStringLiteral("-2");
    if (campo.startsWith(QLatin1Char('S'))) return QStringLiteral("-10");
    return QStringLiteral("0");
}

QString pesoJundiai(const QByteArray& pacote) {
    const QString campo = campoJundiai(respostaJundiai(pacote));
    // A blank field gives "0", not a code. A non-integer field such as "I..." goes to
    // codigoNaoNumerico and gives "-1".
    if (campo.trimmed().isEmpty()) return QStringLiteral("0");
    const auto v = textoParaInteiro(campo);
    return v ? QString::number(*v) : codigoNaoNumerico(campo);
}

QString pesoToledo(const QByteArray& pacote) {
    // Bytes 2 to 8 are trimmed, then '.' becomes '-', ',' becomes '@' and backquotes are removed.
    // The first remaining character is then dropped, and at most six are kept.
    QString t = bytesComoTexto(pacote.mid(2, 7)).trimmed();
    t.replace(QLatin1Char('.'), QLatin1Char('-'));
    t.replace(QLatin1Char(','), QLatin1Char('@'));
    t.remove(QLatin1Char('`'));
    return t.mid(1, 6);
}

QString numeroLocal(double valor, const QLocale& locale) {
    if (!std::isfinite(valor)) return {};
    const double absoluto = std::fabs(valor);
    // The decimals are chosen to keep about 15 significant digits. For 12.5 there are 2 integer
    // digits, so 13 decimals give "12.5000000000000", which the trimming below cuts to "12.5".
    const int digitosInteiros = absoluto < 1 ? 1 : int(std::floor(std::log10(absoluto))) + 1;
    const int casas = std::max(0, 15 - digitosInteiros);
    QString s = QString::number(absoluto, 'f', casas);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    s.replace(QLatin1Char('.'), locale.decimalPoint());
    // The sign is skipped when the text is "0", so -1e-20 shows as "0" rather than "-0".
    if (valor < 0 && s != QLatin1String("0")) s.prepend(locale.negativeSign());
    return s;
}

QString pesoDigitron(const QByteArray& pacote, const QLocale& locale) {
    const QByteArray resposta = pacote.left(10);
    QString t = bytesComoTexto(resposta.mid(1, 7)).trimmed();
    const QString sep = locale.decimalPoint();
    t.replace(QLatin1Char('.'), sep);
    t.replace(QLatin1Char(','), sep);
    // A weight that came with its own separator is returned as sent, with only the separator
    // swapped for the locale's.
    if (t.contains(sep)) return t;
    const auto v = textoParaInteiro(t);
    if (!v) return codigoNaoNumerico(t);
    // With no separator the integer is read as hundredths: "  12345" gives 123.45, written with
    // the locale separator, such as "123,45".
    return numeroLocal(double(*v) / 100.0, locale);
}

MensagemSocket interpretaMensagemSocket(const QByteArray& mensagem, bool seletorSocket,
                                        bool descartaMenosUm) {
    MensagemSocket m;
    // When the selector is not on Socket, both fields stay empty: the message is neither discarded
    // nor shown.
    if (!seletorSocket) return m;
    const QString texto = bytesComoTexto(mensagem);
    if (texto.trimmed() == QLatin1String("-1") && descartaMenosUm) {
        m.descarta = true;
        return m;
    }
    // A blank message shows "0". Otherwise only the digits are kept, so "12.5 kg" shows as "125"
    // and "-15" as "15".
    m.peso = texto.trimmed().isEmpty() ? QStringLiteral("0") : SomenteDigitos(texto);
    return m;
}

Liquido calculaLiquido(double taraEditor, double brutoEditor, const QString& pesoAtual) {
    Liquido l;
    const auto vivo = textoParaInteiro(pesoAtual);
    // Each editor value is used when it is non-zero. Otherwise the integer live weight is used,
    // and if that fails the zero flag is set and the value stays 0.
    if (taraEditor != 0) {
        l.tara = taraEditor;
    } else if (vivo) {
        l.tara = double(*vivo);
    } else {
        l.zeraTara = true;
    }
    if (brutoEditor != 0) {
        l.bruto = brutoEditor;
    } else if (vivo) {
        l.bruto = double(*vivo);
    } else {
        l.zeraBruto = true;
    }
    // The net is an absolute difference, so order does not matter: a tare of 14000 with a live
    // gross of 32000 gives 18000, and so do the two figures swapped.
    l.liquido = std::fabs(l.bruto - l.tara);
    return l;
}

}  // namespace qx
