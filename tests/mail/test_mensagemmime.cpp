// The message bytes: headers, the quoted-printable text, the base64 attachment, the ticket's texts, and
// fields that try to add headers.
#include <QTest>
#include <QTimeZone>

#include "mail/corpoticket.h"
#include "mail/mensagemmime.h"

using qx::MensagemEmail;

namespace {

// Builds a complete message with a fixed date, boundary and Message-ID, so montaMensagemMime gives
// the same bytes on every run. injecao starts from it and changes one field.
MensagemEmail exemplo() {
    MensagemEmail m;
    m.remetente = "balanca@qx.com.br";
    m.nomeRemetente = QStringLiteral("Mineração Sul");
    m.destinatarios = {"a@b.com", "c@d.com"};
    m.assunto = QStringLiteral("Ticket de Pesagem Balança: 000123");
    m.corpo = QStringLiteral("Linha 1\r\nÇão");
    m.anexos << qx::Anexo{"ticket_000123.pdf", "application/pdf", "%PDF-1.4\n"};
    // -3 * 3600 = -10800 seconds, which the Date header must show as -0300.
    m.data = QDateTime(QDate(2024, 3, 15), QTime(10, 0), QTimeZone(-3 * 3600));
    m.separador = "SEP";
    m.idMensagem = "abc@qx.com.br";
    return m;
}

}  // namespace

class TestMensagemMime : public QObject {
    Q_OBJECT
private slots:
    void mensagemInteira();
    void quotedPrintable_data();
    void quotedPrintable();
    void textoCabecalho_data();
    void textoCabecalho();
    void base64EmLinhas();
    void dataCabecalho();
    void injecao_data();
    void injecao();
    void corpoTicket_data();
    void corpoTicket();
    void assuntoENomeDoPdf();
};

void TestMensagemMime::mensagemInteira() {
    const QByteArray esperado =
        "From: =?ISO-8859-1?Q?Minera=E7=E3o_Sul?= <balanca@qx.com.br>\r\n"
        "To: a@b.com,\r\n c@d.com\r\n"
        "Subject: =?ISO-8859-1?Q?Ticket_de_Pesagem_Balan=E7a=3A_000123?=\r\n"
        "Date: Fri, 15 Mar 2024 10:00:00 -0300\r\n"
        "Message-ID: <abc@qx.com.br>\r\n"
        "MIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; charset=ISO-8859-1;\r\n boundary=\"SEP\"\r\n"
        "\r\n"
        "This is a multi-part message in MIME format.\r\n"
        "\r\n--SEP\r\n"
        "Content-Type: text/plain; charset=ISO-8859-1\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n"
        "\r\n"
        "Linha 1=0D=0A=C7=E3o"
        "\r\n--SEP\r\n"
        "Content-Type: application/pdf; name=\"ticket_000123.pdf\"\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment; filename=\"ticket_000123.pdf\"\r\n"
        "\r\n"
        "JVBERi0xLjQK\r\n"
        "\r\n--SEP--\r\n";
    QCOMPARE(qx::montaMensagemMime(exemplo()), esperado);
}

void TestMensagemMime::quotedPrintable_data() {
    QTest::addColumn<QByteArray>("entrada");
    QTest::addColumn<QByteArray>("saida");
    QTest::newRow("ascii") << QByteArray("Ticket: 1") << QByteArray("Ticket: 1");
    QTest::newRow("igual") << QByteArray("a=b") << QByteArray("a=3Db");
    QTest::newRow("latin1") << QByteArray(
                                   "Balan\xe7"
                                   "a")
                            << QByteArray("Balan=E7a");
    // Line breaks are escaped rather than kept as breaks, in whatever order CR and LF come.
    QTest::newRow("quebras LF CR mantidas") << QByteArray("a\n\rb\r\n") << QByteArray("a=0A=0Db=0D=0A");
    // A space or tab at the end of the data is escaped, so it cannot be lost at a line end.
    QTest::newRow("branco no fim") << QByteArray("a ") << QByteArray("a=20");
    QTest::newRow("tab no fim") << QByteArray("a\t") << QByteArray("a=09");
    QTest::newRow("75 cabem numa linha") << QByteArray(75, 'x') << QByteArray(75, 'x');
    // 76 characters break after 75, leaving room for the "=" soft-break mark within 76.
    QTest::newRow("76 quebram") << QByteArray(76, 'x') << QByteArray(75, 'x') + "=\r\nx";
    // An escape is never split across a soft break.
    QTest::newRow("escape na borda") << QByteArray(74, 'x') + "\xe7" << QByteArray(74, 'x') + "=\r\n=E7";
}

void TestMensagemMime::quotedPrintable() {
    QFETCH(QByteArray, entrada);
    QFETCH(QByteArray, saida);
    const QByteArray r = qx::quotedPrintable(entrada);
    QCOMPARE(r, saida);
    // Each line is at most 76 characters, plus the CR left on it by splitting at LF.
    for (const QByteArray& linha : r.split('\n')) QVERIFY(linha.size() <= 77);  // 76 + CR
}

void TestMensagemMime::textoCabecalho_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QByteArray>("saida");
    QTest::newRow("ascii") << "Ticket 1" << QByteArray("Ticket 1");
    QTest::newRow("acento") << QStringLiteral("Balança") << QByteArray("=?ISO-8859-1?Q?Balan=E7a?=");
    // Text that merely looks like an encoded word is itself encoded, so it cannot be read as one.
    QTest::newRow("parece palavra codificada") << "=?x?" << QByteArray("=?ISO-8859-1?Q?=3D=3Fx=3F?=");
    // The euro sign has no ISO-8859-1 form and goes out as "?" (=3F).
    QTest::newRow("fora do latin1") << QStringLiteral("a€ç") << QByteArray("=?ISO-8859-1?Q?a=3F=E7?=");
    // 15 characters of prefix plus 19 × 3 for =E7 plus 2 for "?=" make 74. A 20th escape would
    // pass the 75-character limit, so it starts a new folded word.
    QTest::newRow("longo dobra") << QStringLiteral("ç").repeated(20)
                                 << "=?ISO-8859-1?Q?" + QByteArray("=E7").repeated(19) +
                                        "?=\r\n =?ISO-8859-1?Q?=E7?=";
}

void TestMensagemMime::textoCabecalho() {
    QFETCH(QString, texto);
    QFETCH(QByteArray, saida);
    QCOMPARE(qx::textoCabecalho(texto), saida);
}

void TestMensagemMime::base64EmLinhas() {
    // 120 bytes give 160 base64 characters, cut into lines of 76, 76 and 8. Each line ends in CR
    // LF, hence sizes 77 and 9 after splitting at LF.
    const QByteArray dados(120, '\x01');
    const QByteArray r = qx::base64EmLinhas(dados);
    const QList<QByteArray> linhas = r.split('\n');
    QCOMPARE(linhas.size(), 4);  // 160 characters: 76 + 76 + 8, and the empty piece after the last break
    QCOMPARE(linhas[0].size(), 77);
    QCOMPARE(linhas[2].size(), 9);
    // With the breaks removed, the lines decode back to the input.
    QCOMPARE(QByteArray::fromBase64(QByteArray(r).replace("\r\n", "")), dados);
}

void TestMensagemMime::dataCabecalho() {
    // The day of month is not padded, the time is, and the offset is signed hhmm.
    QCOMPARE(qx::dataCabecalho(QDateTime(QDate(2024, 1, 5), QTime(7, 8, 9), QTimeZone(-3 * 3600))),
             QByteArray("Fri, 5 Jan 2024 07:08:09 -0300"));
    // 5 * 3600 + 1800 = 19800 seconds gives +0530.
    QCOMPARE(qx::dataCabecalho(QDateTime(QDate(2024, 12, 31), QTime(23, 0), QTimeZone(5 * 3600 + 1800))),
             QByteArray("Tue, 31 Dec 2024 23:00:00 +0530"));
}

void TestMensagemMime::injecao_data() {
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("valor");
    // Five fields, each with CR LF, LF alone and CR alone before a Bcc line: 15 rows.
    for (const char* campo : {"remetente", "nome", "destinatario", "assunto", "anexo"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 CRLF").arg(campo)))
            << campo << "x@y.com\r\nBcc: evil@x.com";
        QTest::newRow(qPrintable(QStringLiteral("%1 LF").arg(campo))) << campo << "x@y.com\nBcc: evil@x.com";
        QTest::newRow(qPrintable(QStringLiteral("%1 CR").arg(campo))) << campo << "x@y.com\rBcc: evil@x.com";
    }
}

void TestMensagemMime::injecao() {
    QFETCH(QString, campo);
    QFETCH(QString, valor);
    MensagemEmail m = exemplo();
    if (campo == "remetente") m.remetente = valor;
    if (campo == "nome") m.nomeRemetente = valor;
    if (campo == "destinatario") m.destinatarios = {valor};
    if (campo == "assunto") m.assunto = valor;
    // exemplo always has one attachment, so index 0 exists.
    if (campo == "anexo") m.anexos[0].nome = valor;
    const QByteArray r = qx::montaMensagemMime(m);
    // No line of the message starts a header of its own, and every line break is CR LF.
    for (const QByteArray& linha : r.split('\n')) QVERIFY2(!linha.startsWith("Bcc"), linha.constData());
    // Together these two checks leave no bare CR or bare LF anywhere in the message.
    QCOMPARE(r.count('\n'), r.count("\r\n"));
    QCOMPARE(r.count('\r'), r.count("\r\n"));
}

void TestMensagemMime::corpoTicket_data() {
    QTest::addColumn<QString>("textoEmpresa");
    QTest::addColumn<QString>("saudacao");
    // An empty company text selects the standard greeting, and a non-empty one replaces it whole.
    QTest::newRow("texto padrao") << QString()
                                  << QStringLiteral(
                                         "Ticket de Pesagem da Balança\n\rPrezado(s),\n\r   Segue em anexo "
                                         "uma cópia do arquivo PDF do Ticket "
                                         "de Pesagem.");
    QTest::newRow("texto da empresa")
        << QStringLiteral("Olá, segue o ticket.") << QStringLiteral("Olá, segue o ticket.");
}

void TestMensagemMime::corpoTicket() {
    QFETCH(QString, textoEmpresa);
    QFETCH(QString, saudacao);
    const QString corpo =
        qx::corpoEmailTicket({"000123", "ABC1D23", QStringLiteral("JOÃO")}, QStringLiteral("MINERAÇÃO SUL"),
                             textoEmpresa, QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6)));
    const QString esperado =
        QStringLiteral("\r\n") + saudacao +
        QStringLiteral(
            "\r\n\r\nTicket: 000123\r\nEmpresa: MINERAÇÃO SUL\r\nPlaca do Veículo: ABC1D23\r\n"
            "Motorista: JOÃO\r\n\r\nAtenciosamente,\n\rMINERAÇÃO SUL\r\n\r\n\r\n"
            "MENSAGEM AUTOMÁTICA, FAVOR NÃO RESPONDER ESTE E-MAIL.\r\n\r\n\r\n"
            "Enviado em: 05/03/2024 - 08:07:06");
    QCOMPARE(corpo, esperado);
}

void TestMensagemMime::assuntoENomeDoPdf() {
    // The subject and the PDF name are both built from the ticket number alone.
    QCOMPARE(qx::assuntoEmailTicket("000123"), QStringLiteral("Ticket de Pesagem Balança: 000123"));
    QCOMPARE(qx::nomePdfTicket("000123"), QStringLiteral("ticket_000123.pdf"));
}

QTEST_APPLESS_MAIN(TestMensagemMime)
#include "test_mensagemmime.moc"
