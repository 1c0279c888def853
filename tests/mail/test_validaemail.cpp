// The address rules, the list check, the recipients as they go out and the media-type table.
#include <QTest>

#include "mail/validaemail.h"

class TestValidaEmail : public QObject {
    Q_OBJECT
private slots:
    void validaEmail_data();
    void validaEmail();
    void validaEmailsSplit_data();
    void validaEmailsSplit();
    void separaEmails();
    void limpaDestinatarios_data();
    void limpaDestinatarios();
    void tipoMime_data();
    void tipoMime();
};

void TestValidaEmail::validaEmail_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("valido");
    // An empty text counts as valid, which lets an empty login reach the settings check in the
    // e-mail tests.
    QTest::newRow("vazio") << "" << true;
    QTest::newRow("simples") << "compras@acme.com.br" << true;
    QTest::newRow("ponto antes da arroba") << "joao.silva@acme.com" << true;
    // Hyphen and underscore are allowed when not at the start and not next to the @.
    QTest::newRow("hifen e sublinhado longe da arroba") << "jo-ao_x@acme-sul.com" << true;
    QTest::newRow("sem arroba") << "compras.acme.com" << false;
    QTest::newRow("sem ponto") << "compras@acme" << false;
    QTest::newRow("arroba no inicio") << "@acme.com" << false;
    QTest::newRow("arroba no fim") << "acme.com@" << false;
    QTest::newRow("ponto no inicio") << ".compras@acme.com" << false;
    QTest::newRow("ponto no fim") << "compras@acme.com." << false;
    QTest::newRow("branco") << "com pras@acme.com" << false;
    QTest::newRow("arroba seguida de ponto") << "compras@.acme.com" << false;
    QTest::newRow("ponto seguido de arroba") << "compras.@acme.com" << false;
    QTest::newRow("ponto e arroba separados") << "a.b@acme.com" << true;
    QTest::newRow("duas arrobas") << "a@b@acme.com" << false;
    QTest::newRow("dois pontos seguidos") << "compras@acme..com" << false;
    QTest::newRow("sublinhado no inicio") << "_compras@acme.com" << false;
    QTest::newRow("hifen no inicio") << "-compras@acme.com" << false;
    QTest::newRow("hifen antes da arroba") << "compras-@acme.com" << false;
    QTest::newRow("hifen depois da arroba") << "compras@-acme.com" << false;
    QTest::newRow("sublinhado antes da arroba") << "compras_@acme.com" << false;
    QTest::newRow("sublinhado depois da arroba") << "compras@_acme.com" << false;
    // Here the first hyphen is away from the @, and the address passes although the second hyphen
    // sits right before it.
    QTest::newRow("primeiro hifen longe, segundo junto") << "a-b-@acme.com" << true;
    QTest::newRow("cedilha") << "ação@acme.com" << false;
    QTest::newRow("Cedilha maiúsculo") << "AÇAO@acme.com" << false;
    // é passes while ç and Ç fail, since only the cedillas are in the forbidden set.
    QTest::newRow("acento permitido pela regra") << "josé@acme.com" << true;
    // Beyond 255 characters nothing is looked at.
    QTest::newRow("proibido depois de 255") << QString(250, u'a') + "@b.com" + "!" << true;
    // Line breaks, tabs and NUL are rejected even though they are not in the forbidden list below.
    QTest::newRow("quebra de linha") << "a@b.com\r\nbcc@evil.com" << false;
    QTest::newRow("tabulacao") << "a@b.com\tx" << false;
    QTest::newRow("nulo") << QStringLiteral("a@b.com") + QChar(0) << false;
    // Each of the 39 forbidden characters, one row each.
    const QString proibidos = QStringLiteral("!#$%¨&*()+=§¬¢¹²³£´`çÇ,;:<>~^?/|[]{}ºª°");
    // Guards the row count, so an edited list cannot silently drop a character.
    QCOMPARE(proibidos.size(), 39);
    for (const QChar c : proibidos)
        QTest::newRow(qPrintable(QStringLiteral("proibido %1").arg(c)))
            << QStringLiteral("ab%1c@acme.com").arg(c) << false;
}

void TestValidaEmail::validaEmail() {
    QFETCH(QString, texto);
    QFETCH(bool, valido);
    QCOMPARE(qx::ValidaEmail(texto), valido);
}

void TestValidaEmail::validaEmailsSplit_data() {
    QTest::addColumn<QString>("lista");
    QTest::addColumn<bool>("valida");
    // An empty list and a list of bare separators both pass. Pieces are trimmed, and a final
    // separator is optional.
    QTest::newRow("vazia") << "" << true;
    QTest::newRow("so separadores") << ";;" << true;
    QTest::newRow("uma") << "compras@acme.com.br;" << true;
    QTest::newRow("duas") << "compras@acme.com.br;fiscal@acme.com.br;" << true;
    QTest::newRow("brancos em volta") << "  compras@acme.com.br ; fiscal@acme.com.br ;" << true;
    // One bad piece fails the whole list.
    QTest::newRow("segunda invalida") << "compras@acme.com.br;fis cal@acme;" << false;
    QTest::newRow("cedilha") << "cobrança@acme.com.br;" << false;
    QTest::newRow("sem separador final") << "compras@acme.com.br;fiscal@acme.com.br" << true;
}

void TestValidaEmail::validaEmailsSplit() {
    QFETCH(QString, lista);
    QFETCH(bool, valida);
    QCOMPARE(qx::validaEmailsSplit(lista), valida);
}

void TestValidaEmail::separaEmails() {
    // n separators give n + 1 pieces; the last is empty when the text ends with one.
    QCOMPARE(qx::separaEmails("a@b.com;c@d.com;"), (QStringList{"a@b.com", "c@d.com", ""}));
    QCOMPARE(qx::separaEmails("a@b.com"), QStringList{"a@b.com"});
    // An empty text still gives one empty piece.
    QCOMPARE(qx::separaEmails(""), QStringList{""});
}

// Addresses are lowercased, every space and asterisk is removed even inside them, and empty pieces
// are dropped.
void TestValidaEmail::limpaDestinatarios_data() {
    QTest::addColumn<QString>("lista");
    QTest::addColumn<QStringList>("destinatarios");
    QTest::newRow("duas") << "compras@acme.com.br;fiscal@acme.com.br;"
                          << QStringList{"compras@acme.com.br", "fiscal@acme.com.br"};
    QTest::newRow("maiusculas e branco final")
        << "Compras@ACME.com.br " << QStringList{"compras@acme.com.br"};
    QTest::newRow("asteriscos e brancos") << " *com pras@acme.com* ;" << QStringList{"compras@acme.com"};
    // CR, LF and spaces are removed, so the injected header collapses into one lowercased address
    // string instead of a new line.
    QTest::newRow("quebras de linha")
        << "a@b.com\r\nBcc: evil@x.com;" << QStringList{"a@b.combcc:evil@x.com"};
    // Blank input gives no recipients at all.
    QTest::newRow("vazia") << "  " << QStringList{};
}

void TestValidaEmail::limpaDestinatarios() {
    QFETCH(QString, lista);
    QFETCH(QStringList, destinatarios);
    QCOMPARE(qx::limpaDestinatarios(lista), destinatarios);
}

void TestValidaEmail::tipoMime_data() {
    QTest::addColumn<int>("indice");
    QTest::addColumn<QString>("tipo");
    // Both ends of the table, each family's first entry, and the PDF the ticket goes out as.
    QTest::newRow("0") << 0 << "text/plain";
    QTest::newRow("4") << 4 << "audio/basic";
    QTest::newRow("6") << 6 << "image/gif";
    QTest::newRow("16") << 16 << "video/avi";
    QTest::newRow("18") << 18 << "application/postscript";
    QTest::newRow("21") << 21 << "application/pdf";
    QTest::newRow("28") << 28 << "multipart/mixed";
    QTest::newRow("35") << 35 << "multipart/encrypted";
    QTest::newRow("36") << 36 << "text/xml";
    // -1 and 37 are just outside each end of the table.
    QTest::newRow("-1") << -1 << QString();
    QTest::newRow("37") << 37 << QString();
}

void TestValidaEmail::tipoMime() {
    QFETCH(int, indice);
    QFETCH(QString, tipo);
    QCOMPARE(qx::EmailTipoMIME(indice), tipo);
}

QTEST_APPLESS_MAIN(TestValidaEmail)
#include "test_validaemail.moc"
