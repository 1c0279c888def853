// Frames and responses of the indicators, the socket messages, the net of
// MostraPeso, the number in words and the serial vocabularies, as tables.
#include <QTest>

#include "scale/acbrbal.h"
#include "scale/extenso.h"
#include "scale/linhaserial.h"
#include "scale/protocolos.h"
#include "scale/scalesettings.h"

using namespace qx;

// Pure functions over bytes and settings, checked table by table: each _data slot fills rows and
// its partner fetches them and compares. Nothing here opens a device.
class TestProtocolos : public QObject {
    Q_OBJECT
private slots:
    void somenteDigitos_data() {
        // SomenteDigitos keeps only the digits 0-9. "-12.340,5 kg" becomes "123405", with sign,
        // separators and unit all dropped. Empty input or letters alone give "".
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("saida");
        QTest::newRow("sinal e separadores") << "-12.340,5 kg"
                                             << "123405";
        QTest::newRow("vazio") << ""
                               << "";
        QTest::newRow("só letras") << "abc"
                                   << "";
    }
    void somenteDigitos() {
        QFETCH(QString, entrada);
        QFETCH(QString, saida);
        QCOMPARE(SomenteDigitos(entrada), saida);
    }

    void quadro9091_data() {
        // lido is the raw input, log is what recortaQuadro9091 stores in q.quadro, and peso is
        // pesoQuadro9091's text, with nullopt shown as "".
        QTest::addColumn<QByteArray>("lido");
        QTest::addColumn<QString>("peso");  // "" = nothing shown
        QTest::addColumn<QByteArray>("log");
        // The frame is STX plus 15 characters and a carriage return, 17 bytes in all. The stored
        // frame is its first 16, without the carriage return.
        const QByteArray q = QByteArray(
            "\x02"
            "0q 001234000000\r",
            17);
        // The weight is "001234" with its leading zeros dropped. The six characters after it play
        // no part, as the "tara não muda" row shows: 123456 there still leaves 500.
        QTest::newRow("status 0 q branco") << q << "1234" << q.left(16);
        QTest::newRow("status s") << QByteArray(
                                         "\x02"
                                         "0s 000500000000\r")
                                  << "500"
                                  << QByteArray(
                                         "\x02"
                                         "0s 000500000000");
        QTest::newRow("status q 500") << QByteArray(
                                             "\x02"
                                             "0q 000500000000\r")
                                      << "500"
                                      << QByteArray(
                                             "\x02"
                                             "0q 000500000000");
        QTest::newRow("zero") << QByteArray(
                                     "\x02"
                                     "0q 000000000000\r")
                              << "0"
                              << QByteArray(
                                     "\x02"
                                     "0q 000000000000");
        QTest::newRow("tara não muda") << QByteArray(
                                              "\x02"
                                              "0q 000500123456\r")
                                       << "500"
                                       << QByteArray(
                                              "\x02"
                                              "0q 000500123456");
        // A minus sign in the weight field still yields the absolute value "1234".
        QTest::newRow("negativo mostra absoluto") << QByteArray(
                                                         "\x02"
                                                         "0q -01234000000\r")
                                                  << "1234"
                                                  << QByteArray(
                                                         "\x02"
                                                         "0q -01234000000");
        // Bytes before STX are skipped, and the frame starts at STX.
        QTest::newRow("lixo antes do STX") << QByteArray(
                                                  "ab\r\x02"
                                                  "0q 045210000000\r")
                                           << "45210"
                                           << QByteArray(
                                                  "\x02"
                                                  "0q 045210000000");
        // A letter among the weight digits yields no weight, yet the frame is still cut and
        // logged.
        QTest::newRow("peso não numérico") << QByteArray(
                                                  "\x02"
                                                  "0q 0a1234000000\r")
                                           << ""
                                           << QByteArray(
                                                  "\x02"
                                                  "0q 0a1234000000");
        // STX sits at input byte 20, so only 13 frame bytes are kept (19 + 13 = 32 input bytes). A
        // frame that short yields no weight.
        QByteArray stx20(19, 'x');
        stx20 += QByteArray(
            "\x02"
            "0q 001234000000");
        QTest::newRow("STX na posição 20") << stx20 << ""
                                           << QByteArray(
                                                  "\x02"
                                                  "0q 001234000");  // 13 characters
        // Without STX the first 16 bytes are stored as the frame, but no weight is read from them.
        QTest::newRow("sem STX") << QByteArray("0q 001234000000xxxxx") << ""
                                 << QByteArray("0q 001234000000x");
        // A frame shorter than 16 bytes is stored whole and yields no weight. An empty input gives
        // an empty frame.
        QTest::newRow("curto") << QByteArray(
                                      "\x02"
                                      "0q 0012")
                               << ""
                               << QByteArray(
                                      "\x02"
                                      "0q 0012");
        QTest::newRow("vazio") << QByteArray() << "" << QByteArray();
    }
    void quadro9091() {
        QFETCH(QByteArray, lido);
        QFETCH(QString, peso);
        QFETCH(QByteArray, log);
        const Quadro9091 q = recortaQuadro9091(lido);
        QCOMPARE(q.quadro, log);
        QCOMPARE(pesoQuadro9091(q).value_or(QString()), peso);
    }

    void saturno_data() {
        // campoSaturno takes the seven characters just before an E or O, in either case, found at
        // 1-based position 8 or later; otherwise it returns "". pesoSaturno returns that field, or
        // "-1" when there is no field or the field is blank.
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("peso");
        // positions are 1-based: first E at 12 -> 5..11
        QTest::newRow("E na 12") << QByteArray("abcd0012345Exx") << "0012345"
                                 << "0012345";
        // The E at position 3 is too early, so the O at 10 is used, giving positions 3..9,
        // "Ed12345".
        QTest::newRow("E na 3, O na 10") << QByteArray("abEd12345Ox") << "Ed12345"
                                         << "Ed12345";
        QTest::newRow("e minúsculo") << QByteArray("xx 001200e") << " 001200"
                                     << " 001200";
        // The E is at position 11, so the field is positions 4..10. Its bytes with the high bit
        // set come out as the 7-bit characters, giving "0123456".
        QTest::newRow("bit alto") << QByteArray(
                                         "\x02  \xb0\xb1\xb2"
                                         "3456E\r\n")
                                  << "0123456"
                                  << "0123456";
        QTest::newRow("sem E nem O") << QByteArray("\x02 0012345\r\n") << ""
                                     << "-1";
        QTest::newRow("E antes da 8") << QByteArray("E123") << ""
                                      << "-1";
        // The E is at position 9, so the field is seven spaces. The field is returned, but the
        // weight is "-1".
        QTest::newRow("campo em branco") << QByteArray("\x02       E") << "       "
                                         << "-1";
    }
    void saturno() {
        QFETCH(QByteArray, resposta);
        QFETCH(QString, campo);
        QFETCH(QString, peso);
        QCOMPARE(campoSaturno(resposta), campo);
        QCOMPARE(pesoSaturno(resposta), peso);
    }

    void jundiai_data() {
        // respostaJundiai trims the packet at both ends: "      kg B/\r\n" becomes "kg B/".
        QTest::addColumn<QByteArray>("pacote");
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<QString>("peso");
        // pesoJundiai drops the leading zeros of "001234" to give "1234". Without the slash, or
        // with the slash too early, it gives "0", as does a blank field. A leading I, N or S gives
        // "-1", "-2" or "-10", while X gives "0".
        QTest::newRow("exemplo") << QByteArray("  001234kg B/") << "001234kg B/"
                                 << "1234";
        QTest::newRow("sem barra") << QByteArray("  001234kg B") << "001234kg B"
                                   << "0";
        QTest::newRow("barra cedo") << QByteArray("12/") << "12/"
                                    << "0";
        QTest::newRow("I") << QByteArray("IIIIIIkg B/") << "IIIIIIkg B/"
                           << "-1";
        QTest::newRow("N") << QByteArray("N00000kg B/") << "N00000kg B/"
                           << "-2";
        QTest::newRow("S") << QByteArray("S00000kg B/") << "S00000kg B/"
                           << "-10";
        QTest::newRow("X") << QByteArray("X00000kg B/") << "X00000kg B/"
                           << "0";
        QTest::newRow("campo em branco") << QByteArray("      kg B/\r\n") << "kg B/"
                                         << "0";
    }
    void jundiai() {
        QFETCH(QByteArray, pacote);
        QFETCH(QString, resposta);
        QFETCH(QString, peso);
        QCOMPARE(respostaJundiai(pacote), resposta);
        QCOMPARE(pesoJundiai(pacote), peso);
    }

    void toledo_data() {
        // pesoToledo's output is compared as is, and its digits alone are what gets shown: "1-234"
        // shows "1234". A packet holding only STX gives "".
        QTest::addColumn<QByteArray>("pacote");
        QTest::addColumn<QString>("peso");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("1-234") << QByteArray("\x02 01.234 \x03") << "1-234"
                               << "1234";
        QTest::newRow("vírgula e crase") << QByteArray("\x02 0`1,23 \x03") << "1@23"
                                         << "123";
        QTest::newRow("seis dígitos") << QByteArray("\x02 012340 \x03") << "12340"
                                      << "12340";
        QTest::newRow("curto") << QByteArray("\x02") << ""
                               << "";
    }
    void toledo() {
        QFETCH(QByteArray, pacote);
        QFETCH(QString, peso);
        QFETCH(QString, mostrado);
        QCOMPARE(pesoToledo(pacote), peso);
        QCOMPARE(SomenteDigitos(pesoToledo(pacote)), mostrado);
    }

    void digitron_data() {
        // pesoDigitron reads the seven characters after STX, and only the first 10 bytes of the
        // packet count. "0012345" is taken as hundredths, 123.45, and written "123,45" in pt-BR.
        // "0012300" gives "123" because the zero fraction is dropped. A comma or point in the
        // field is read as the decimal mark, giving "1234,5".
        QTest::addColumn<QByteArray>("pacote");
        QTest::addColumn<QString>("peso");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("centésimos") << QByteArray(
                                           "\x02"
                                           "0012345\r\n")
                                    << "123,45"
                                    << "12345";
        QTest::newRow("inteiro") << QByteArray(
                                        "\x02"
                                        "0012300\r\n")
                                 << "123"
                                 << "123";
        QTest::newRow("com vírgula") << QByteArray(
                                            "\x02"
                                            "1234,5 \r\n")
                                     << "1234,5"
                                     << "12345";
        QTest::newRow("com ponto") << QByteArray(
                                          "\x02"
                                          "1234.5 \r\n")
                                   << "1234,5"
                                   << "12345";
        // Fields made of the letters I, N or S give "-1", "-2" or "-10", and any other field gives
        // "0". SomenteDigitos then drops the sign, so "-10" shows as "10".
        QTest::newRow("I") << QByteArray(
                                  "\x02"
                                  "IIIIIII\r\n")
                           << "-1"
                           << "1";
        QTest::newRow("N") << QByteArray(
                                  "\x02"
                                  "NNNNNNN\r\n")
                           << "-2"
                           << "2";
        QTest::newRow("S") << QByteArray(
                                  "\x02"
                                  "SSSSSSS\r\n")
                           << "-10"
                           << "10";
        QTest::newRow("outro") << QByteArray(
                                      "\x02"
                                      "xxxxxxx\r\n")
                               << "0"
                               << "0";
        QTest::newRow("só 10 bytes contam") << QByteArray(
                                                   "\x02"
                                                   "0012345\r\n999")
                                            << "123,45"
                                            << "12345";
    }
    void digitron() {
        QFETCH(QByteArray, pacote);
        QFETCH(QString, peso);
        QFETCH(QString, mostrado);
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        QCOMPARE(pesoDigitron(pacote, br), peso);
        QCOMPARE(SomenteDigitos(pesoDigitron(pacote, br)), mostrado);
    }

    void numeroLocal_data() {
        // numeroLocal in pt-BR uses a decimal comma and no thousands separator. Whole values have
        // no fraction: 15230.5 gives "15230,5", and 1234567.25 gives "1234567,25".
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("texto");
        QTest::newRow("inteiro") << 15230.0 << "15230";
        QTest::newRow("fração") << 15230.5 << "15230,5";
        QTest::newRow("negativo") << -120.0 << "-120";
        QTest::newRow("milhar sem separador") << 1234567.25 << "1234567,25";
        QTest::newRow("zero") << 0.0 << "0";
    }
    void numeroLocal() {
        QFETCH(double, valor);
        QFETCH(QString, texto);
        QCOMPARE(qx::numeroLocal(valor, QLocale(QLocale::Portuguese, QLocale::Brazil)), texto);
    }

    // The weight's state from the status bytes of each protocol that carries one.
    void estado_data() {
        // The state of each protocol's status bytes is stored as an int, so rows compare directly
        // with the fetched column.
        QTest::addColumn<QString>("protocolo");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("estado");
        QTest::addColumn<bool>("negativo");
        QTest::addColumn<bool>("foraDeFaixa");
        const int est = int(EstadoPeso::Estavel), mov = int(EstadoPeso::EmMovimento),
                  nada = int(EstadoPeso::Desconhecido);
        // 9091 status letters, as the rows fix them: q is stable, s is stable and negative, y is
        // moving, { is moving and negative, and u is moving and out of range.
        QTest::newRow("9091 estável") << "9091"
                                      << QByteArray(
                                             "\x02"
                                             "0q 001234000000\r")
                                      << est << false << false;
        QTest::newRow("9091 negativo") << "9091"
                                       << QByteArray(
                                              "\x02"
                                              "0s 001234000000\r")
                                       << est << true << false;
        QTest::newRow("9091 em movimento") << "9091"
                                           << QByteArray(
                                                  "\x02"
                                                  "0y 001234000000\r")
                                           << mov << false << false;
        QTest::newRow("9091 negativo em movimento") << "9091"
                                                    << QByteArray(
                                                           "\x02"
                                                           "0{ 001234000000\r")
                                                    << mov << true << false;
        QTest::newRow("9091 fora de faixa") << "9091"
                                            << QByteArray(
                                                   "\x02"
                                                   "0u 999999000000\r")
                                            << mov << false << true;
        // An incomplete frame gives Desconhecido, and status9091 then has no value.
        QTest::newRow("9091 incompleto") << "9091"
                                         << QByteArray(
                                                "\x02"
                                                "0y 0012")
                                         << nada << false << false;
        // For Saturno the letter after the field decides: E is stable, O or o is moving. "E\r\n"
        // has its E before position 8, so no field is found and the state is Desconhecido.
        QTest::newRow("Saturno estável")
            << "saturno" << QByteArray("\x02  0012340E\r\n") << est << false << false;
        QTest::newRow("Saturno oscilando")
            << "saturno" << QByteArray("\x02  0012340O\r\n") << mov << false << false;
        QTest::newRow("Saturno minúscula")
            << "saturno" << QByteArray("\x02  0012340o\r\n") << mov << false << false;
        QTest::newRow("Saturno sem campo") << "saturno" << QByteArray("E\r\n") << nada << false << false;
    }
    void estado() {
        QFETCH(QString, protocolo);
        QFETCH(QByteArray, bytes);
        QFETCH(int, estado);
        QFETCH(bool, negativo);
        QFETCH(bool, foraDeFaixa);
        // Saturno rows compare only the state, because they carry no status flags.
        if (protocolo == QLatin1String("saturno")) {
            QCOMPARE(int(estadoSaturno(bytes)), estado);
            return;
        }
        const Quadro9091 q = recortaQuadro9091(bytes);
        QCOMPARE(int(estado9091(q)), estado);
        const auto s = status9091(q);
        // For 9091 the flags must exist exactly when the state is known, and the negative and
        // out-of-range flags are compared only then.
        QCOMPARE(s.has_value(), estado != int(EstadoPeso::Desconhecido));
        if (!s) return;
        QCOMPARE(s->negativo, negativo);
        QCOMPARE(s->foraDeFaixa, foraDeFaixa);
    }

    // Balanca.Modelo read once, and what each model does differently.
    void modelo_data() {
        // The text is trimmed and must be exactly one of "0" to "7" or "9": " 7 " gives 7, while
        // "07", "8", letters and "" give -1. Models 0 to 5 and 9 use the driver route, 6 uses the
        // library, and 7 uses the raw port. Only 9 skips reconnection, only 5 drops -1, and only 4
        // keeps the weight on clear. Model 6 still maps to the balSaturno driver.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("modelo");
        QTest::addColumn<int>("estrada");
        QTest::addColumn<bool>("reconecta");
        QTest::addColumn<bool>("descartaMenosUm");
        QTest::addColumn<bool>("zeraAoLimpar");
        QTest::addColumn<int>("driver");  // -1: the component keeps its model
        const int bruta = int(EstradaPeso::PortaBruta), lib = int(EstradaPeso::Biblioteca),
                  drv = int(EstradaPeso::Driver);
        QTest::newRow("0 Toledo") << "0" << 0 << drv << true << false << true << int(balToledo);
        QTest::newRow("1 Alfa") << "1" << 1 << drv << true << false << true << int(balAlphaDigital);
        QTest::newRow("2 Digitron") << "2" << 2 << drv << true << false << true << int(balDigitron);
        QTest::newRow("3 sem balança") << "3" << 3 << drv << true << false << true << int(balNenhum);
        QTest::newRow("4 Jundiaí") << "4" << 4 << drv << true << false << false << int(balJundiai);
        QTest::newRow("5 Saturno") << "5" << 5 << drv << true << true << true << int(balSaturno);
        QTest::newRow("6 biblioteca") << "6" << 6 << lib << true << false << true << int(balSaturno);
        QTest::newRow("7 Toledo 9091") << "7" << 7 << bruta << true << false << true << -1;
        QTest::newRow("9 sem reconexão") << "9" << 9 << drv << false << false << true << -1;
        QTest::newRow("8 outro") << "8" << -1 << drv << true << false << true << -1;
        QTest::newRow("espaços") << " 7 " << 7 << bruta << true << false << true << -1;
        QTest::newRow("zero à esquerda") << "07" << -1 << drv << true << false << true << -1;
        QTest::newRow("texto") << "A" << -1 << drv << true << false << true << -1;
        QTest::newRow("vazio") << "" << -1 << drv << true << false << true << -1;
    }
    void modelo() {
        QFETCH(QString, texto);
        QFETCH(int, modelo);
        QFETCH(int, estrada);
        QFETCH(bool, reconecta);
        QFETCH(bool, descartaMenosUm);
        QFETCH(bool, zeraAoLimpar);
        QFETCH(int, driver);
        // An unrecognised text is cast to -1, and perfilModelo still returns the defaults shown in
        // those rows.
        const ModeloBalanca m = modeloBalancaDe(texto);
        QCOMPARE(int(m), modelo);
        const PerfilModelo p = perfilModelo(m);
        QCOMPARE(int(p.estrada), estrada);
        QCOMPARE(p.reconecta, reconecta);
        QCOMPARE(p.descartaMenosUm, descartaMenosUm);
        QCOMPARE(p.zeraAoLimpar, zeraAoLimpar);
        QCOMPARE(p.tomadaManual, m == ModeloBalanca::Jundiai);  // the two rules of model "4" go together
        // A model without a driver returns nullopt, which is compared as -1.
        QCOMPARE(int(modeloDriver(m).value_or(TACBrBALModelo(-1))), driver);
    }

    void formaPesagem_data() {
        // Only the upper-case codes "A" and "S" select Automatica and Socket. Anything else, "a"
        // and "" included, is Manual.
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("forma");
        QTest::newRow("A") << "A" << int(FormaPesagem::Automatica);
        QTest::newRow("S") << "S" << int(FormaPesagem::Socket);
        QTest::newRow("M") << "M" << int(FormaPesagem::Manual);
        QTest::newRow("minúscula é manual") << "a" << int(FormaPesagem::Manual);
        QTest::newRow("vazio") << "" << int(FormaPesagem::Manual);
    }
    void formaPesagem() {
        QFETCH(QString, codigo);
        QFETCH(int, forma);
        QCOMPARE(int(formaPesagemDe(codigo)), forma);
    }

    void socket_data() {
        // interpretaMensagemSocket receives the message, whether Socket weighing is selected, and
        // the model's descartaMenosUm flag. Its peso is the message's digits: "12 340 kg" gives
        // "12340", blank or empty gives "0", and letters alone give "". For " -1 " it discards
        // only with Socket selected and model 5. Model 0 shows "1". When Socket is not selected
        // nothing is shown at all, even for digit-only text.
        QTest::addColumn<QByteArray>("msg");
        QTest::addColumn<bool>("seletorSocket");
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<bool>("descarta");
        QTest::addColumn<QString>("peso");  // "<nada>" when nothing is shown
        QTest::newRow("12 340 kg") << QByteArray("12 340 kg") << true << "0" << false << "12340";
        QTest::newRow("branco") << QByteArray("   ") << true << "0" << false << "0";
        QTest::newRow("vazio") << QByteArray("") << true << "0" << false << "0";
        QTest::newRow("-1 modelo 5") << QByteArray(" -1 ") << true << "5" << true << "<nada>";
        QTest::newRow("-1 modelo 0") << QByteArray(" -1 ") << true << "0" << false << "1";
        QTest::newRow("-1 modelo 5 sem Socket") << QByteArray(" -1 ") << false << "5" << false << "<nada>";
        QTest::newRow("Automática") << QByteArray("12340") << false << "0" << false << "<nada>";
        QTest::newRow("só letras") << QByteArray("abc") << true << "0" << false << "";
    }
    void socket() {
        QFETCH(QByteArray, msg);
        QFETCH(bool, seletorSocket);
        QFETCH(QString, modelo);
        QFETCH(bool, descarta);
        QFETCH(QString, peso);
        const MensagemSocket m = interpretaMensagemSocket(
            msg, seletorSocket, perfilModelo(modeloBalancaDe(modelo)).descartaMenosUm);
        QCOMPARE(m.descarta, descarta);
        QCOMPARE(m.peso.value_or(QStringLiteral("<nada>")), peso);
    }

    void liquido_data() {
        // calculaLiquido(tara, bruto, vivo). With a tare typed, the net is the difference from the
        // live weight in either direction: 45210 - 12000 = 33210, and 30000 - 12000 = 18000. With
        // no tare and no gross, the net is 0.
        QTest::addColumn<double>("tara");
        QTest::addColumn<double>("bruto");
        QTest::addColumn<QString>("vivo");
        QTest::addColumn<double>("liquido");
        QTest::addColumn<bool>("zeraTara");
        QTest::addColumn<bool>("zeraBruto");
        QTest::newRow("ambos vazios") << 0.0 << 0.0 << "1234" << 0.0 << false << false;
        QTest::newRow("tara digitada") << 12000.0 << 0.0 << "45210" << 33210.0 << false << false;
        QTest::newRow("bruto menor") << 30000.0 << 0.0 << "12000" << 18000.0 << false << false;
        // When the live text has a decimal comma, both zero flags are set if there is no tare.
        // With a tare of 1000 the net is 1000 and only the gross is zeroed.
        QTest::newRow("fração") << 0.0 << 0.0 << "15230,5" << 0.0 << true << true;
        QTest::newRow("fração com tara") << 1000.0 << 0.0 << "15230,5" << 1000.0 << false << true;
    }
    void liquido() {
        QFETCH(double, tara);
        QFETCH(double, bruto);
        QFETCH(QString, vivo);
        QFETCH(double, liquido);
        QFETCH(bool, zeraTara);
        QFETCH(bool, zeraBruto);
        const Liquido l = calculaLiquido(tara, bruto, vivo);
        QCOMPARE(l.liquido, liquido);
        QCOMPARE(l.zeraTara, zeraTara);
        QCOMPARE(l.zeraBruto, zeraBruto);
    }

    void extenso_data() {
        // pesoPorExtenso writes Portuguese words with "kilo" only for 1. "de kilos" follows a
        // million, billion or trillion when nothing comes after it. "e" joins the last group when
        // that group is below 100 or a round hundred: "mil e cem", but "mil duzentos e trinta e
        // quatro". A fraction is appended as "Centavos", and a negative value starts with "menos".
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("texto");
        QTest::newRow("1") << 1.0 << "um kilo";
        QTest::newRow("2") << 2.0 << "dois kilos";
        QTest::newRow("100") << 100.0 << "cem kilos";
        QTest::newRow("101") << 101.0 << "cento e um kilos";
        QTest::newRow("1000") << 1000.0 << "mil kilos";
        QTest::newRow("1100") << 1100.0 << "mil e cem kilos";
        QTest::newRow("1234") << 1234.0 << "mil duzentos e trinta e quatro kilos";
        QTest::newRow("27800") << 27800.0 << "vinte e sete mil e oitocentos kilos";
        QTest::newRow("14015") << 14015.0 << "quatorze mil e quinze kilos";
        QTest::newRow("1001") << 1001.0 << "mil e um kilos";
        QTest::newRow("2500") << 2500.0 << "dois mil e quinhentos kilos";
        QTest::newRow("10000") << 10000.0 << "dez mil kilos";
        QTest::newRow("10050") << 10050.0 << "dez mil e cinquenta kilos";
        QTest::newRow("100000") << 100000.0 << "cem mil kilos";
        QTest::newRow("100100") << 100100.0 << "cem mil e cem kilos";
        QTest::newRow("101000") << 101000.0 << "cento e um mil kilos";
        QTest::newRow("250375") << 250375.0 << "duzentos e cinquenta mil trezentos e setenta e cinco kilos";
        QTest::newRow("1000000") << 1000000.0 << "um milhão de kilos";
        QTest::newRow("1000001") << 1000001.0 << "um milhão e um kilos";
        QTest::newRow("1001000") << 1001000.0 << "um milhão e mil kilos";
        QTest::newRow("1200000") << 1200000.0 << "um milhão e duzentos mil kilos";
        QTest::newRow("1250000") << 1250000.0 << "um milhão duzentos e cinquenta mil kilos";
        QTest::newRow("2000001") << 2000001.0 << "dois milhões e um kilos";
        QTest::newRow("2500000") << 2500000.0 << "dois milhões e quinhentos mil kilos";
        QTest::newRow("2500300") << 2500300.0 << "dois milhões quinhentos mil e trezentos kilos";
        QTest::newRow("1234567")
            << 1234567.0 << "um milhão duzentos e trinta e quatro mil quinhentos e sessenta e sete kilos";
        QTest::newRow("100000000") << 100000000.0 << "cem milhões de kilos";
        QTest::newRow("1000000000") << 1000000000.0 << "um bilhão de kilos";
        QTest::newRow("1500000000") << 1500000000.0 << "um bilhão e quinhentos milhões de kilos";
        QTest::newRow("2000000500") << 2000000500.0 << "dois bilhões e quinhentos kilos";
        QTest::newRow("3000000000000") << 3000000000000.0 << "três trilhões de kilos";
        QTest::newRow("1000020000000") << 1000020000000.0 << "um trilhão e vinte milhões de kilos";
        QTest::newRow("zero") << 0.0 << "zero kilos";
        QTest::newRow("fração") << 1.5 << "um kilo e cinquenta Centavos";
        QTest::newRow("negativo") << -300.0 << "menos trezentos kilos";
    }
    void extenso() {
        QFETCH(double, valor);
        QFETCH(QString, texto);
        QCOMPARE(pesoPorExtenso(valor), texto);
    }

    void portaBruta_data() {
        // linhaPortaBruta is fed one key at a time, and values it does not match fall back
        // silently to the defaults. An empty port gives COM1, 115200 gives 9600, and 4 bits gives
        // 8. Parity and stop names are matched with case: "pEven" gives 2 and "peven" the default
        // 0, while "S2" gives 2 and "s2" the default 1. The numbers are QSerialPort enum values,
        // and the flow rows pin each name to the value shown.
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("porta vazia") << "Porta"
                                     << ""
                                     << "porta=COM1";
        QTest::newRow("porta caminho") << "Porta"
                                       << "/dev/ttyUSB0"
                                       << "porta=/dev/ttyUSB0";
        QTest::newRow("115200 mantém 9600") << "BaudRate"
                                            << "115200"
                                            << "baud=9600";
        QTest::newRow("110") << "BaudRate"
                             << "110"
                             << "baud=110";
        QTest::newRow("57600") << "BaudRate"
                               << "57600"
                               << "baud=57600";
        QTest::newRow("bits 4 mantém 8") << "DataBits"
                                         << "4"
                                         << "bits=8";
        QTest::newRow("bits 7") << "DataBits"
                                << "7"
                                << "bits=7";
        QTest::newRow("pEven") << "Parity"
                               << "pEven"
                               << "par=2";
        QTest::newRow("peven") << "Parity"
                               << "peven"
                               << "par=0";
        QTest::newRow("s2 minúsculo") << "StopBits"
                                      << "s2"
                                      << "stop=1";
        QTest::newRow("S2") << "StopBits"
                            << "S2"
                            << "stop=2";
        QTest::newRow("fcRTS_CTS é XON") << "FlowControl"
                                         << "fcRTS_CTS"
                                         << "fluxo=2";
        QTest::newRow("fcDSR_DTR é hardware") << "FlowControl"
                                              << "fcDSR_DTR"
                                              << "fluxo=1";
        QTest::newRow("fcXON_XOFF é nenhum") << "FlowControl"
                                             << "fcXON_XOFF"
                                             << "fluxo=0";
    }
    void portaBruta() {
        QFETCH(QString, chave);
        QFETCH(QString, valor);
        QFETCH(QString, esperado);
        // descreve prints only the field named in the expectation, so each row checks just the key
        // it set.
        QCOMPARE(descreve(linhaPortaBruta(com(chave, valor)), esperado), esperado);
    }

    void portaDriver_data() {
        // The driver route differs from the raw port. It rejects 110 baud and 4 data bits with
        // kErroBaud and kErroDataBits. It keeps "COM5" and paths, while "com5" and "COM9" become
        // COM1. "S1eMeio" maps to OneAndHalfStop (3). RTS_CTS gives flow 1 and XON_XOFF gives flow
        // 2, while DSR_DTR sets dtr instead of flow.
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<QString>("erro");
        QTest::newRow("COM5") << "Porta"
                              << "COM5"
                              << "porta=COM5"
                              << "";
        QTest::newRow("com5 vira COM1") << "Porta"
                                        << "com5"
                                        << "porta=COM1"
                                        << "";
        QTest::newRow("COM9 vira COM1") << "Porta"
                                        << "COM9"
                                        << "porta=COM1"
                                        << "";
        QTest::newRow("caminho mantido") << "Porta"
                                         << "/dev/ttyUSB1"
                                         << "porta=/dev/ttyUSB1"
                                         << "";
        QTest::newRow("19200") << "BaudRate"
                               << "19200"
                               << "baud=19200"
                               << "";
        QTest::newRow("110 rejeitado") << "BaudRate"
                                       << "110"
                                       << "baud=9600" << kErroBaud;
        QTest::newRow("bits 4 rejeitado") << "DataBits"
                                          << "4"
                                          << "bits=8" << kErroDataBits;
        QTest::newRow("s2 minúsculo") << "StopBits"
                                      << "s2"
                                      << "stop=1"
                                      << "";
        QTest::newRow("S1eMeio") << "StopBits"
                                 << "S1eMeio"
                                 << "stop=3"
                                 << "";
        QTest::newRow("fcRTS_CTS") << "FlowControl"
                                   << "fcRTS_CTS"
                                   << "fluxo=1"
                                   << "";
        QTest::newRow("fcXON_XOFF") << "FlowControl"
                                    << "fcXON_XOFF"
                                    << "fluxo=2"
                                    << "";
        QTest::newRow("fcDSR_DTR") << "FlowControl"
                                   << "fcDSR_DTR"
                                   << "dtr=1"
                                   << "";
    }
    void portaDriver() {
        QFETCH(QString, chave);
        QFETCH(QString, valor);
        QFETCH(QString, esperado);
        QFETCH(QString, erro);
        const LinhaDriver d = linhaPortaDriver(com(chave, valor));
        QCOMPARE(descreve(d.linha, esperado), esperado);
        // aceita carries the rejection, and its error text must be empty exactly when ok() is
        // true.
        QCOMPARE(d.aceita.erro(), erro);
        QCOMPARE(d.aceita.ok(), erro.isEmpty());
    }

    void baudRejeitadoParaAsSeguintes() {
        // linhaPortaDriver alone is given baud "1", which is refused, followed by two keys set to
        // non-default values, so that their being skipped shows in the result.
        ScaleSettings s = com(QStringLiteral("BaudRate"), QStringLiteral("1"));
        s.DataBits = QStringLiteral("7");
        s.Parity = QStringLiteral("pOdd");
        const LinhaDriver d = linhaPortaDriver(s);
        QCOMPARE(d.aceita.erro(), kErroBaud);
        QCOMPARE(d.linha.dataBits, 8);  // keys after the rejected one keep their defaults
        QCOMPARE(d.linha.paridade, QSerialPort::NoParity);
    }

    void mapaCom() {
        // devicePath maps COMn to /dev/ttyS(n-1) in any case: COM1 gives ttyS0 and com8 gives
        // ttyS7. Paths pass through unchanged. An entry in PortasCOM overrides the mapping for its
        // name.
        ScaleSettings s;
        QCOMPARE(s.devicePath(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(s.devicePath(QStringLiteral("com8")), QStringLiteral("/dev/ttyS7"));
        QCOMPARE(s.devicePath(QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
        s.PortasCOM[QStringLiteral("COM2")] = QStringLiteral("/dev/ttyUSB0");
        QCOMPARE(s.devicePath(QStringLiteral("COM2")), QStringLiteral("/dev/ttyUSB0"));
    }

private:
    static ScaleSettings com(const QString& chave, const QString& valor) {
        // Returns default settings with one key set, matched by its exact name. Any other name
        // leaves every default in place.
        ScaleSettings s;
        if (chave == QLatin1String("Porta")) s.Porta = valor;
        if (chave == QLatin1String("BaudRate")) s.BaudRate = valor;
        if (chave == QLatin1String("DataBits")) s.DataBits = valor;
        if (chave == QLatin1String("Parity")) s.Parity = valor;
        if (chave == QLatin1String("StopBits")) s.StopBits = valor;
        if (chave == QLatin1String("FlowControl")) s.FlowControl = valor;
        return s;
    }
    // The one field the expectation names, as "name=value".
    static QString descreve(const LinhaSerial& l, const QString& esperado) {
        // The field name is the text before '=', and enums are printed as ints. An unknown field
        // returns "", which can never equal the expectation.
        const QString campo = esperado.section(QLatin1Char('='), 0, 0);
        if (campo == QLatin1String("porta")) return QStringLiteral("porta=") + l.porta;
        if (campo == QLatin1String("baud")) return QStringLiteral("baud=%1").arg(l.baud);
        if (campo == QLatin1String("bits")) return QStringLiteral("bits=%1").arg(l.dataBits);
        if (campo == QLatin1String("par")) return QStringLiteral("par=%1").arg(int(l.paridade));
        if (campo == QLatin1String("stop")) return QStringLiteral("stop=%1").arg(int(l.stopBits));
        if (campo == QLatin1String("fluxo")) return QStringLiteral("fluxo=%1").arg(int(l.fluxo));
        if (campo == QLatin1String("dtr")) return QStringLiteral("dtr=%1").arg(int(l.dtr));
        return {};
    }
};

// QTEST_GUILESS_MAIN runs every slot under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestProtocolos)
#include "test_protocolos.moc"
