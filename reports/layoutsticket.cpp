// The ticket's layouts: five page layouts (A4, copies one under the other) and the dot-matrix grid.
#include <QLocale>

#include "reports/ticket.h"

namespace qx::rel {

namespace {

const QString kAssinatura =
    QStringLiteral("Ass:_____________________________________________________________");

// Gives an invalid or null date an empty string rather than a formatted value.
QString data(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
QString kg(double v) { return numeroBr(v, 2) + QStringLiteral(" KG"); }

// One copy's contents are written from a top position downwards, in millimetres.
struct Escrita {
    // The page is held by reference, so it must outlive the writer; each campo call appends to it.
    Pagina& pg;
    // The current row's top, in millimetres. campo never moves it; only linha or a direct
    // assignment does.
    qreal y = 0;

    // Draws a 9-point bold label in a box larguraRotulo wide and puts the value right after it.
    // With no width given, the value runs to x = 200 mm; for example x 10 and label 38 give a
    // value width of 152. A negative yy means the current row. The value's element is returned so
    // the caller can change it.
    Elemento& campo(qreal x, const QString& rotulo, const QString& valor, qreal larguraRotulo,
                    qreal largura = 0, qreal yy = -1) {
        const qreal py = yy < 0 ? y : yy;
        pg.texto(QRectF(x, py, larguraRotulo, 5), rotulo, 9, true);
        const qreal w = largura > 0 ? largura : 200 - (x + larguraRotulo);
        return pg.texto(QRectF(x + larguraRotulo, py, w, 5), valor);
    }
    // Moves down one row, 6 mm unless a step is given.
    void linha(qreal passo = 6) { y += passo; }
};

// The company block inside the heading box; right holds the ticket title column.
void cabecalho(Pagina& pg, qreal alturaCaixa, bool caixa) {
    // The box spans x 8 to 202 mm and y 5 to 5 + alturaCaixa. Both full-sheet layouts ask for 24,
    // so it ends at 29 mm.
    if (caixa) pg.caixa(QRectF(8, 5, 194, alturaCaixa));
    // Bracketed names such as [EMPRESA] are kept as text here. Relatorio::expande replaces them
    // from the report's variables when drawing, and a name with no variable is printed as written.
    pg.texto(QRectF(10, 6, 135, 6), QStringLiteral("[EMPRESA]"), 11, true);
    pg.texto(QRectF(10, 12.5, 135, 4.5), QStringLiteral("CNPJ: [CNPJ]   INS.EST.: [InscEstFormatada]"), 8);
    pg.texto(QRectF(10, 17, 135, 4.5), QStringLiteral("[End] - [Cidade] - CEP: [CEP] "), 8);
    pg.texto(QRectF(10, 21.5, 135, 4.5), QStringLiteral("TEL: [TEL]  e-mail: [EMAIL] "), 8);
}

// Writes gross, tare and net weight on three rows 6 mm apart. It leaves e.y on the net row, so the
// caller must advance past it.
void pesosEmLinhas(Escrita& e, const LinhaTicket& l, const QString& sufixo, int casas) {
    // Formats with casas decimals plus the given suffix, for example 2 decimals and " KG".
    const auto peso = [&](double v) { return numeroBr(v, casas) + sufixo; };
    e.campo(10, QStringLiteral("Peso Bruto :"), peso(l.bruto), 30, 45);
    e.linha();
    e.campo(10, QStringLiteral("Tara :"), peso(l.tara), 30, 45);
    e.linha();
    e.campo(10, QStringLiteral("Peso Líquido :"), peso(l.liquido), 30, 45);
}

// Page1 and Page2 share everything but the species label, the plate line and the signature's name.
Pagina paginaPadrao(const LinhaTicket& l, bool segunda) {
    Pagina pg;
    // Relatorio::pagina and mostraSomente find a page by this name, so both variants must keep
    // distinct names.
    pg.nome = segunda ? QStringLiteral("Page2") : QStringLiteral("Page1");
    // Two copies of the same elements are drawn one under the other by Relatorio::desenhaPagina.
    pg.copias = 2;
    cabecalho(pg, 24, true);
    pg.texto(QRectF(148, 7, 52, 5), QStringLiteral("TICKET DE PESAGEM"), 10, true, Alinha::Centro);
    pg.texto(QRectF(148, 12, 52, 5), QString());
    pg.texto(QRectF(148, 17, 52, 6), QStringLiteral("      Nº") + l.codigo, 11, true, Alinha::Centro);
    // Data rows start at 33 mm, below the heading box that ends at 29. Traced with 6 mm steps, the
    // rows fall at 33 code/date/time, 39 supplier, 45 client, 51 driver/quantity, 57 species, then
    // 63, 69 and 75 for the three weights.
    Escrita e{pg, 33};
    e.campo(10, QStringLiteral("Código :"), l.codigo, 18, 30);
    e.campo(80, QStringLiteral("Data :"), data(l.data), 13, 30);
    e.campo(140, QStringLiteral("Hora :"), l.horaFim, 13, 30);
    e.linha();
    e.campo(10, QStringLiteral("Fornecedor/Origem :"), l.forn, 38);
    e.linha();
    e.campo(10, QStringLiteral("Cliente/Destino :"), l.cliente, 38);
    e.linha();
    e.campo(10, QStringLiteral("Motorista :"), l.motorista, 22, 100);
    e.campo(150, QStringLiteral("Qtde.:"), l.qtdEspecie, 13, 30);
    e.linha();
    e.campo(10, segunda ? QStringLiteral("Especie :") : QStringLiteral("Espécie :"), l.especi, 22);
    e.linha();
    pesosEmLinhas(e, l, QStringLiteral(" KG"), 2);
    // The signature shares the net weight row, starting at x 90, just right of the weight value
    // that ends at 10 + 30 + 45 = 85 mm.
    Elemento& ass = pg.texto(QRectF(90, e.y, 110, 5), kAssinatura);
    // The name lets Pagina::elemento find this element later. Each variant uses its own name.
    pg.nomeia(ass, segunda ? QStringLiteral("MmAssinatura2") : QStringLiteral("MmAssinatura"));
    // copia 1 limits the signature to the second copy, and it stays hidden until visivel is set on
    // it.
    ass.copia = 1;
    ass.visivel = false;
    // From the net weight row at 75 this gives a rule at 82 mm across the box width, and the next
    // row at 84 mm.
    e.linha(7);
    pg.linha(QPointF(8, e.y), QPointF(202, e.y));
    e.linha(2);
    // The second variant puts the plate on its own row with the [AUXOBS] placeholder. The first
    // puts the plate and both trailers on the product's row.
    if (segunda) {
        e.campo(10, QStringLiteral("Mercadoria :"), l.produto, 24);
        e.linha();
        e.campo(10, QStringLiteral("Placa :"), l.placa + QStringLiteral("  [AUXOBS]"), 24);
    } else {
        // The value width of 100 ends the product at 10 + 24 + 100 = 134 mm, just before the plate
        // label at 135.
        e.campo(10, QStringLiteral("Mercadoria :"), l.produto, 24, 100);
        e.campo(135, QStringLiteral("Placa :"),
                l.placa + QLatin1Char(' ') + l.acop1 + QLatin1Char(' ') + l.acop2, 15);
    }
    return pg;
}

Pagina paginaTresVias(const LinhaTicket& l) {
    Pagina pg;
    pg.nome = QStringLiteral("Page3");
    // Three copies are stacked; only copies that start inside the sheet height are drawn.
    pg.copias = 3;
    pg.texto(QRectF(10, 3, 60, 5), QStringLiteral("TICKET DE PESAGEM"), 10, true);
    pg.texto(QRectF(140, 3, 60, 5), QStringLiteral("TICKET DE PESAGEM"), 10, true, Alinha::Direita);
    pg.texto(QRectF(10, 9, 135, 5), QStringLiteral("[EMPRESA]"), 10, true);
    pg.texto(QRectF(10, 14, 135, 4), QStringLiteral("CNPJ: [CNPJ]   INS.EST.: [InscEstFormatada]"), 7);
    pg.texto(QRectF(10, 18, 135, 4), QStringLiteral("[End] - [Cidade] - CEP: [CEP] "), 7);
    pg.texto(QRectF(10, 22, 135, 4), QStringLiteral("TEL: [TEL]  e-mail: [EMAIL] "), 7);
    // The number sits in the right column at 9 mm, above the date (14) and time (19) that follow.
    pg.texto(QRectF(150, 9, 50, 5), QStringLiteral(" Nº ") + l.codigo, 10, true);
    Escrita e{pg, 14};
    e.campo(150, QStringLiteral("Data :"), data(l.data), 12, 30);
    e.linha(5);
    e.campo(150, QStringLiteral("Hora :"), l.horaFim, 12, 30);
    // The left column restarts at 28 mm, below the company lines that end at 26.
    e.y = 28;
    // Each left-column row is 5.5 mm. Code, supplier, client, driver and species fall at 28, 33.5,
    // 39, 44.5 and 50, and the product and plate added later fall at 55.5 and 61.
    const auto linha = [&](const QString& r, const QString& v) {
        e.campo(10, r, v, 41, 105);
        e.linha(5.5);
    };
    linha(QStringLiteral("Código :"), l.codigo);
    linha(QStringLiteral("Fornecedor/Origem :"), l.forn);
    linha(QStringLiteral("Cliente/Destino :"), l.cliente);
    linha(QStringLiteral("Motorista :"), l.motorista);
    linha(QStringLiteral("Especie :"), l.especi);
    // A second writer with its own y runs the weight column at x 120 alongside the left column.
    // Gross, tare and net land at 28, 33.5 and 39, level with the code, supplier and client rows.
    Escrita pesos{pg, 28};
    const auto peso = [&](const QString& r, double v) {
        // Weights here have no decimals and the unit is written " Kg".
        pesos.campo(120, r, numeroBr(v, 0) + QStringLiteral(" Kg"), 28, 40);
        pesos.linha(5.5);
    };
    peso(QStringLiteral("Peso Bruto :"), l.bruto);
    peso(QStringLiteral("Tara :"), l.tara);
    peso(QStringLiteral("Peso Líquido :"), l.liquido);
    // Continues the left column after species, because the linha lambda keeps advancing e.y
    // independently of the weight writer.
    linha(QStringLiteral("Mercadoria :"), l.produto);
    // The plate comes from the [PLACA] variable when drawn, not from l.placa.
    linha(QStringLiteral("Placa :"), QStringLiteral("[PLACA]"));
    for (const auto& [x, rotulo] :
         {std::pair{15.0, QStringLiteral("Motorista")}, {115.0, QStringLiteral("[USUARIO]")}}) {
        // copia 0 puts the two signature lines, at x 15 and 115 and each 80 mm long, on the first
        // copy only.
        pg.linha(QPointF(x, 91), QPointF(x + 80, 91)).copia = 0;
        pg.texto(QRectF(x, 92, 80, 4.5), rotulo, 8, false, Alinha::Centro).copia = 0;
    }
    return pg;
}

// Page4 (invoice) and Page5 (receivable).
Pagina paginaNota(const LinhaTicket& l, bool receber) {
    Pagina pg;
    pg.nome = receber ? QStringLiteral("Page5") : QStringLiteral("Page4");
    pg.copias = 2;
    // Both note pages are built hidden; they appear only when a caller makes them visible, for
    // example through Relatorio::mostraSomente.
    pg.visivel = false;
    cabecalho(pg, 24, true);
    pg.texto(QRectF(148, 7, 52, 5), QStringLiteral("TICKET DE PESAGEM"), 10, true, Alinha::Centro);
    pg.texto(QRectF(148, 12, 52, 5), QStringLiteral("Nº ") + l.codigo, 10, true, Alinha::Centro);
    // Date and time go in the title column at 17.5 and 22 mm, under the number at 12.
    Escrita e{pg, 17.5};
    e.campo(150, QStringLiteral("Data:"), data(l.data), 11, 22);
    e.linha(4.5);
    e.campo(150, QStringLiteral("Hora:"), l.horaFim, 11, 22);
    // Rows restart at 31 mm, below the heading box that ends at 29.
    e.y = 31;
    // The whole text, including the [tipopesagem] placeholder, is the label; the value is empty
    // and 1 mm wide.
    e.campo(10, QStringLiteral("Tipo de Pesagem: [tipopesagem]"), QString(), 100, 1);
    e.linha();
    e.campo(10, QStringLiteral("Forn./Origem :"), l.forn, 34);
    e.linha();
    e.campo(10, QStringLiteral("Cliente/Destino :"), l.cliente, 34);
    e.linha();
    e.campo(10, QStringLiteral("Motorista :"), l.motorista, 34);
    e.linha();
    e.campo(10, QStringLiteral("Placa :"), l.placa, 15, 35);
    e.campo(70, QStringLiteral("Acop. 1:"), l.acop1, 17, 35);
    e.campo(130, QStringLiteral("Acop. 2:"), l.acop2, 17, 35);
    e.linha();
    e.campo(10, QStringLiteral("Peso Bruto :"), kg(l.bruto), 25, 35);
    e.campo(75, QStringLiteral("Tara :"), kg(l.tara), 13, 45);
    e.campo(135, QStringLiteral("Peso Líquido :"), kg(l.liquido), 28, 37);
    // Traced from 31 in 6 mm steps, the weights sit at 61, so the section heading lands at 68 mm.
    e.linha(7);
    // The box starts 0.5 mm above the heading text and is 6 mm tall, so the 5 mm text sits inside
    // it.
    pg.caixa(QRectF(8, e.y - 0.5, 194, 6));
    pg.texto(QRectF(10, e.y, 190, 5),
             receber ? QStringLiteral("Informações do Produto / Receber")
                     : QStringLiteral("Informações do Produto / NF"),
             9, true, Alinha::Centro);
    e.linha(7);
    // Only the invoice page has the NF code/series row, so every later row on the receivable page
    // sits 6 mm higher.
    if (!receber) {
        e.campo(10, QStringLiteral("Cód./Série NF:"), l.codNfSerie, 28);
        e.linha();
    }
    e.campo(10, QStringLiteral("Mercadoria :"), l.produto, 25);
    e.linha();
    e.campo(10, QStringLiteral("Espécie :"), l.especi, 18, 45);
    e.campo(75, QStringLiteral("Qtde. Espécie (Ticket):"), l.qtdEspecie, 42, 20);
    e.campo(150, QStringLiteral("UN:"), l.unidade, 8, 30);
    e.linha();
    // The receivable page shows vrUnitp, vrTitulo and the due date. The invoice page shows
    // valorUnitario, the NF quantity and vrTotalNf instead.
    if (receber) {
        e.campo(10, QStringLiteral("Valor Unitário:"), moedaBr(l.vrUnitp), 28, 40);
        e.campo(80, QStringLiteral("Valor Total Documento:"), moedaBr(l.vrTitulo), 45, 40);
        e.linha();
        e.campo(10, QStringLiteral("Dt. Venc. Doc:"), data(l.dtVenc), 28, 40);
    } else {
        e.campo(10, QStringLiteral("Valor Unitário:"), moedaBr(l.valorUnitario), 28, 40);
        e.campo(80, QStringLiteral("Qtde. NF:"), l.qtdNf, 18, 40);
        e.linha();
        e.campo(10, QStringLiteral("Valor Total NF:"), moedaBr(l.vrTotalNf), 28, 40);
    }
    // Leaves 14 mm of space above the two signature rules.
    e.linha(14);
    // The client's name is printed under the left rule and the [nomeusuario] placeholder under the
    // right. No copia is set, so both copies get them.
    for (const auto& [x, rotulo] : {std::pair{15.0, l.cliente}, {115.0, QStringLiteral("[nomeusuario]")}}) {
        pg.linha(QPointF(x, e.y), QPointF(x + 80, e.y));
        pg.texto(QRectF(x, e.y + 1, 80, 4.5), rotulo, 8, false, Alinha::Centro);
    }
    e.linha(7);
    // The observation is the last row, 7 mm below the signature rules.
    e.campo(10, QStringLiteral("Observação:"), l.obs, 22);
    return pg;
}

}  // namespace

QString numeroBr(double valor, int casas) {
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);  // made once: every line of a listing asks
    // Fixed notation with casas decimals and pt_BR separators: 1234.5 with 2 gives "1.234,50".
    return br.toString(valor, 'f', casas);
}

// For example 1234.5 gives "R$ 1.234,50".
QString moedaBr(double valor) { return QStringLiteral("R$ ") + numeroBr(valor, 2); }

// Cuts the text into groups of 3, 3, 3 and 4 characters: "0621234560010" gives "062.123.456/0010".
// Characters past the thirteenth are dropped, and a shorter input still gets every separator, so
// "123456" gives "123.456./".
QString inscricaoFormatada(const QString& ie) {
    return ie.mid(0, 3) + QLatin1Char('.') + ie.mid(3, 3) + QLatin1Char('.') + ie.mid(6, 3) +
           QLatin1Char('/') + ie.mid(9, 4);
}

QString telefoneMatricial(const QString& telefone) {
    // The mask is laid over the digits: a number already written "(37)3351-0000" keeps its shape.
    QString tel;
    // Only digits are kept, so any punctuation in the input is discarded before the mask is
    // applied.
    for (const QChar c : telefone)
        if (c.isDigit()) tel += c;
    // Only the first ten digits fill the mask; missing digits leave the mask's gaps empty.
    return QLatin1Char('(') + tel.mid(0, 2) + QLatin1Char(')') + tel.mid(2, 4) + QLatin1Char('-') +
           tel.mid(6, 4);
}

// Each trailer is written as plate-UF after trimming, for example "XYZ9A87" and "MG" give
// "XYZ9A87-MG". An empty UF still leaves the hyphen.
QString placaComAcoplados(const QString& placa, const QString& a1, const QString& uf1, const QString& a2,
                          const QString& uf2) {
    const QString p = placa.trimmed(), t1 = a1.trimmed(), t2 = a2.trimmed();
    const QString acop1 = t1 + QLatin1Char('-') + uf1.trimmed(),
                  acop2 = t2 + QLatin1Char('-') + uf2.trimmed();
    // Both trailers are joined with two spaces; a single trailer below is preceded by five.
    if (!t1.isEmpty() && !t2.isEmpty())
        return p + QStringLiteral("  Acop 1: ") + acop1 + QStringLiteral("  Acop 2: ") + acop2;
    if (!t1.isEmpty()) return p + QStringLiteral("     Acop 1: ") + acop1;
    // Only the second trailer: it is shown in the place of the first one's text.
    if (!t2.isEmpty()) return p + QStringLiteral("     Acop 2: ") + acop2;
    // With neither trailer set, only the trimmed plate is returned.
    return p;
}

Relatorio relatorioLaser(const LinhaTicket& l) {
    Relatorio r;
    r.titulo = QStringLiteral("Ticket de Pesagem ") + l.codigo;
    // All five layouts are built in order Page1 to Page5. The note pages start hidden, and
    // choosing what else shows is left to the caller.
    r.paginas = {paginaPadrao(l, false), paginaPadrao(l, true), paginaTresVias(l), paginaNota(l, false),
                 paginaNota(l, true)};
    return r;
}

// The page length of 35 matches the 35 rows of the grid built by gradeTicket.
QByteArray inicioMatricialTicket() { return esc::reinicia() + esc::comprimentoPagina(35) + esc::cpi15(); }

GradeMatricial gradeTicket(const LinhaTicket& l, const Relatorio& v) {
    // A grid of 35 rows by 133 columns. Company details and the plate are read from v's variables,
    // while the weighing data comes from l.
    GradeMatricial g(35, 133);
    const auto var = [&](const char* n) { return v.variaveis.value(QLatin1String(n)); };
    // The heading splits into a company block in columns 2 to 104 and a title block in columns 106
    // to 133, separated by a vertical at column 105 on rows 2 to 8.
    g.regua(1, 2, 104);
    g.centraliza(2, 3, 104, QStringLiteral("TICKET DE PESAGEM"));
    g.regua(1, 106, 133);
    g.vertical(105, 2, 8);
    g.centraliza(2, 106, 133, QStringLiteral("TICKET DE PESAGEM"));
    g.centraliza(4, 106, 133, QStringLiteral("No: ") + l.codigo);
    g.centraliza(3, 2, 104, var("EMPRESA"));
    // The state registration is formatted by inscricaoFormatada here rather than taken from an
    // already formatted variable.
    g.escreve(5, 9,
              QStringLiteral("CNPJ: ") + var("CNPJ") + QStringLiteral("   INS.EST.: ") +
                  inscricaoFormatada(var("InscEst")));
    g.escreve(6, 9,
              var("End") + QStringLiteral(" - ") + var("Cidade") + QStringLiteral(" - CEP: ") + var("CEP") +
                  QLatin1Char(' '));
    g.escreve(7, 9, QStringLiteral("TEL: ") + telefoneMatricial(var("TEL")));
    g.escreve(8, 9, QStringLiteral("Email: ") + var("EMAIL") + QLatin1Char(' '));
    g.escreve(6, 113, QStringLiteral("Data: ") + data(l.data));
    g.escreve(7, 113, QStringLiteral("Hora: ") + l.horaFim);
    g.regua(9, 2, 133);
    g.escreve(11, 22, QStringLiteral("Codigo: ") + l.codigo);
    g.escreve(12, 10, QStringLiteral("Fornecedor/Origem.: ") + l.forn);
    g.escreve(13, 10, QStringLiteral("Cliente/Destino...: ") + l.cliente);
    // Cut to 83 characters, the driver text starting at column 15 ends at column 97, just before
    // the quantity at column 98.
    g.escreve(14, 15, (QStringLiteral("Motorista....: ") + l.motorista).left(83));
    g.escreve(14, 98, QStringLiteral("Qtde.: ") + l.qtdEspecie);
    g.escreve(15, 15, QStringLiteral("Especie......: ") + l.especi);
    // Each entry gives a row, a 14-character label (columns 15 to 28) and a value. The value is
    // right-aligned in columns 30 to 46, with " Kg" from column 47.
    const std::pair<int, std::pair<const char*, double>> pesos[] = {{18, {"PESO BRUTO...:", l.bruto}},
                                                                    {19, {"PESO TARA....:", l.tara}},
                                                                    {20, {"PESO LIQUIDO.:", l.liquido}}};
    for (const auto& [linha, p] : pesos) {
        g.escreve(linha, 15, QLatin1String(p.first));
        g.alinhaDireita(linha, 30, 46, numeroBr(p.second, 2));
        g.escreve(linha, 47, QStringLiteral(" Kg"));
    }
    // Two signature rules, columns 15 to 59 and 73 to 117, with the names under them on row 25.
    g.regua(24, 15, 59);
    g.regua(24, 73, 117);
    g.escreve(25, 26, QStringLiteral("Balanceiro"));
    g.escreve(25, 87, QStringLiteral("Motorista"));
    g.regua(26, 2, 133);
    g.escreve(28, 2, QStringLiteral("Mercadoria: ") + l.produto);
    g.escreve(30, 2, QStringLiteral("Placa.....: ") + var("PLACA"));
    g.regua(31, 2, 133);
    return g;
}

Relatorio relatorioDaGrade(const GradeMatricial& grade, const QSizeF& mm, const QString& titulo) {
    Relatorio r;
    r.titulo = titulo;
    Pagina pg;
    pg.nome = QStringLiteral("Page1");
    pg.mm = mm;
    // Row height spreads the grid over the page less 2 mm margins: 210 mm and 33 rows give 206 /
    // 33, about 6.24 mm.
    const qreal alt = (mm.height() - 4) / grade.linhas();
    const QStringList linhas = grade.texto();
    for (int i = 0; i < linhas.size(); ++i) {
        // Each grid line becomes one 7-point text element. monoespacada selects the monospaced
        // font so the grid's columns line up.
        pg.texto(QRectF(2, 2 + i * alt, mm.width() - 4, alt), linhas[i], 7).monoespacada = true;
    }
    r.paginas = {pg};
    return r;
}

}  // namespace qx::rel
