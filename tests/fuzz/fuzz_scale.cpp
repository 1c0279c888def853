// libFuzzer target for the indicator frame and response parsers.
#include <QByteArray>
#include <QLocale>

#include "scale/extenso.h"
#include "scale/protocolos.h"

// Feeds each input, as raw bytes, to the 9091 frame cutter and every weight and socket-message
// parser, then as Latin-1 text to the net-weight and integer parsers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    const qx::Quadro9091 q = qx::recortaQuadro9091(in);
    (void)qx::pesoQuadro9091(q);
    (void)qx::pesoSaturno(in);
    (void)qx::pesoJundiai(in);
    (void)qx::pesoToledo(in);
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    (void)qx::pesoDigitron(in, br);
    (void)qx::interpretaMensagemSocket(in, true, true);
    const QString texto = QString::fromLatin1(in);
    (void)qx::calculaLiquido(0, 0, texto);
    // The parsed integer is reduced below 10^12 before it is spelled out.
    if (auto v = qx::textoParaInteiro(texto)) (void)qx::pesoPorExtenso(double(*v % 1000000000000LL));
    return 0;
}
