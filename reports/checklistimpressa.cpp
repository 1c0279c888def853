/*
 * Builds the one-page loading checklist form from the first SICHKLIST row of a ticket and passes
 * it to the output for preview. formularioChecklist reads the row, draws the company heading, then
 * runs the three sections in order through one Formulario. Its y is the vertical cursor all three
 * sections share. Each section notes its top before drawing and ends with secao, so the side
 * label's box spans exactly what that section drew. imprimeChecklist turns a read failure into an
 * error dialog and a missing row into an information message.
 */
#include "reports/checklistimpressa.h"

#include <QImageReader>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "data/caminhos.h"
#include "data/seams/operatordialogs.h"
#include "data/tdm.h"
#include "reports/contexto.h"
#include "workflow/pesagem.h"

namespace qx::rel {

namespace {

// One answer row: a caption, then "(X) option" boxes for the codes.
struct Opcoes {
    QString rotulo;
    QStringList opcoes;
    QStringList codigos;  // empty: 0, 1, 2...
};

// Both prefixes are four characters wide, so a marked box and an empty one take the same room.
QString caixa(bool marcada, const QString& opcao) {
    return (marcada ? QStringLiteral("(X) ") : QStringLiteral("( ) ")) + opcao;
}

// Draws on one page, row by row. y is the top of the current line in mm and only linha moves it,
// so every texto call between two linha calls lands on the same line. It holds references to the
// page and the record, and both must outlive it.
class Formulario {
public:
    Formulario(Pagina& pg, const QSqlRecord& r) : m_pg(pg), m_r(r) {}
    qreal y = 0;

    // The codes are compared with this trimmed text, so a padded value such as "S " still marks
    // its box.
    QString v(const char* campo) const { return qx::texto(m_r, campo, Aparar::Ambos); }
    void texto(qreal x, const QString& t, qreal largura, qreal pontos = 8, bool negrito = false) {
        m_pg.texto(QRectF(x, y, largura, 4.5), t, pontos, negrito);
    }
    void linha(qreal passo = 5.5) { y += passo; }
    // The caption and its boxes on one line, then extra text after the last box.
    void opcoes(qreal x, const Opcoes& o, const char* campo, const QString& extra = {}) {
        // A caption gets at least 55 mm, and longer ones 1.75 mm a character. For example, the
        // 42-character "Produto e material conferidos e aprovados:" gets 73.5 mm. An empty caption
        // takes no room, so the boxes start at x.
        const qreal largRotulo = o.rotulo.isEmpty() ? 0 : qMax(55.0, o.rotulo.size() * 1.75);
        texto(x, o.rotulo, largRotulo, 8, true);
        qreal px = x + largRotulo;
        const QString valor = v(campo);
        for (int i = 0; i < o.opcoes.size(); ++i) {
            // Without codes, option i is marked when the value is the decimal text of i. With
            // codes, codigos needs at least as many entries as opcoes.
            const QString codigo = o.codigos.isEmpty() ? QString::number(i) : o.codigos[i];
            // For example, "Boa" gets 9 + 3 × 1.6 = 13.8 mm.
            const qreal largura = 9 + o.opcoes[i].size() * 1.6;
            texto(px, caixa(valor == codigo, o.opcoes[i]), largura);
            px += largura;
        }
        // The free text fills what is left of the line up to 196 mm.
        if (!extra.isEmpty()) texto(px, extra, 196 - px);
        linha();
    }
    // A 12 mm box with the caption on its first line and the text on the second. The 14 mm step
    // leaves a 2 mm gap under it.
    void observacao(const QString& t) {
        m_pg.caixa(QRectF(26, y, 176, 12));
        m_pg.texto(QRectF(27, y + 0.5, 30, 4.5), QStringLiteral("OBSERVAÇÃO"), 8, true);
        m_pg.texto(QRectF(27, y + 5.5, 173, 4.5), t, 8);
        linha(14);
    }
    // A 6 mm gap, the rule from 60 to 180 mm, the caption centred under it, then 7 mm for the
    // caption's line.
    void assinatura(const QString& t) {
        linha(6);
        m_pg.linha(QPointF(60, y), QPointF(180, y));
        m_pg.texto(QRectF(40, y + 0.5, 160, 4.5), t, 7, false, Alinha::Centro);
        linha(7);
    }
    // The side label of a section from its top to the current line.
    void secao(qreal topo, const QString& nome) {
        // Must run after the section's content, since the height is y - topo. The rule at 25 mm
        // divides the label strip from the content, which starts at 26 mm.
        m_pg.caixa(QRectF(8, topo, 194, y - topo));
        m_pg.linha(QPointF(25, topo), QPointF(25, y));
        m_pg.texto(QRectF(8.5, topo, 16, y - topo), nome, 5.5, true, Alinha::Centro);
    }

private:
    Pagina& m_pg;
    const QSqlRecord& m_r;
};

const QStringList kSimNao = {QStringLiteral("Sim"), QStringLiteral("Não")};
const QStringList kCodSimNao = {QStringLiteral("S"), QStringLiteral("N")};

// Fills the top 38 mm: the logo at the left, five company lines from x 46, and the title band at y
// 31 to 38.
void cabecalho(Pagina& pg, const TDM& dm, const QString& logo) {
    QImageReader leitor(logo);
    // A missing or unreadable logo leaves the place empty.
    pg.imagem(QRectF(8, 6, 35, 22), logo.isEmpty() ? QImage() : leitor.read());
    const QString linhas[] = {dm.EmpresaNome,
                              QStringLiteral("CNPJ: ") + dm.EmpresaCNPJ + QStringLiteral("   Insc. Est.: ") +
                                  dm.EmpresaInscEstadual,
                              dm.EmpresaEndereco,
                              QStringLiteral("Bairro: ") + dm.EmpresaBairro + QStringLiteral("   Cidade: ") +
                                  dm.EmpresaCidade + QStringLiteral(" - UF: ") + dm.EmpresaUF,
                              QStringLiteral("CEP: ") + dm.EmpresaCEP + QStringLiteral("   Fone: ") +
                                  dm.EmpresaTelefone + QStringLiteral("   E-mail: ") + dm.EmpresaEmail};
    qreal y = 6;
    for (const QString& t : linhas) {
        // The first line, the company name, is found by y still being 6 and gets 10 pt bold. The
        // steps of 5.5 then 4.5 mm put the lines at 6, 11.5, 16, 20.5 and 25.
        pg.texto(QRectF(46, y, 156, 4.5), t, y == 6 ? 10 : 8, y == 6);
        y += y == 6 ? 5.5 : 4.5;
    }
    pg.texto(QRectF(8, 31, 194, 7), QStringLiteral("CHECK-LIST CARREGAMENTO"), 13, true, Alinha::Centro);
}

// The species text of the form: the fixed name for the kinds without a box of their own, the typed one
// for 14.
QString textoEspecie(int esp, const QString& outra) {
    if (esp == 14) return outra;
    if ((esp >= 6 && esp <= 9) || (esp >= 11 && esp <= 13)) return especiesFixas().value(esp);
    return {};
}

void expedicao(Formulario& f) {
    // The top is noted before the 1 mm padding, so the side label also covers that padding.
    const qreal topo = f.y;
    f.linha(1);
    f.texto(26, QStringLiteral("Ticket: ") + f.v("NO_TICKET"), 45);
    // DATA is held as ISO text. An empty or invalid date prints only "Data: ".
    const QDate d = QDate::fromString(f.v("DATA"), Qt::ISODate);
    f.texto(75,
            QStringLiteral("Data: ") + (d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString()),
            45);
    f.texto(130, QStringLiteral("Hora Chegada: ") + f.v("HORA"), 60);
    f.linha();
    f.texto(26, QStringLiteral("Veículo Transportador"), 60, 8, true);
    f.linha();
    f.texto(26, QStringLiteral("Placa: ") + f.v("placa"), 45);
    f.texto(75, QStringLiteral("Motorista: ") + f.v("MOTORISTA"), 125);
    f.linha();
    // The vehicle type uses index codes 0 to 3, and the text typed for "Outro:" follows the last
    // box.
    f.opcoes(26, {QString(), {"Caçamba", "Carroceria", "Silo (Pote)", "Outro:"}, {}}, "TIPO_VEI",
             f.v("TPVEIOU"));
    f.texto(26, QStringLiteral("Produto"), 60, 8, true);
    f.linha();
    f.texto(26, QStringLiteral("Descrição: ") + f.v("descricao"), 176);
    f.linha();
    // Species codes 0 to 5 mark the six fixed boxes and 10 marks FILLER. Codes 6 to 9 and 11 to 14
    // mark OUTRA, followed by the text from textoEspecie: 7 gives a fixed name, 14 gives ESPPROOU.
    const int esp = f.v("ESP_PRO").toInt();
    const QString fixas[] = {"GRANEL", "BIG BAGS T", "BIG BAGS BVC", "PALLETS", "CONTAINERS", "SACO"};
    f.texto(26, QStringLiteral("Espécie:"), 16, 8, true);
    qreal x = 42;
    for (int i = 0; i < 6; ++i) {
        f.texto(x, caixa(esp == i, fixas[i]), 8 + fixas[i].size() * 1.6);
        // Uses the same width as the box just drawn, 8 + 1.6 mm a character.
        x += 8 + fixas[i].size() * 1.6;
    }
    f.linha();
    f.texto(42, caixa(esp == 10, QStringLiteral("FILLER")), 22);
    const bool outra = (esp >= 6 && esp <= 9) || (esp >= 11 && esp <= 14);
    f.texto(64, caixa(outra, QStringLiteral("OUTRA: ")) + textoEspecie(esp, f.v("ESPPROOU")), 120);
    f.linha();
    f.opcoes(26, {QStringLiteral("Coloração Calcário:"), {"Branco", "Cinza", "Outra:"}, {}}, "COLCALCAR",
             f.v("COLCALOU"));
    f.observacao(f.v("OBSVEIC"));
    f.assinatura(QStringLiteral("Assinatura do Responsável (expedição por extenso)"));
    f.secao(topo, QStringLiteral("EXPEDIÇÃO"));
}

void carregamento(Formulario& f) {
    const qreal topo = f.y;
    f.linha(1);
    f.texto(26, QStringLiteral("VEÍCULO TRANSPORTADOR"), 80, 8, true);
    f.linha();
    f.opcoes(26, {QStringLiteral("Carroceria:"), {"Ótima", "Boa", "Ruim", "Limpa", "Suja"}, {}}, "EST_CAR");
    // EST_CAR spans two lines, codes 0 to 4 on the first and 5 and 6 here. A single value marks
    // one box across both lines.
    f.opcoes(26, {QString(), {"Suja de Insumos (Cama Frango)", "Outro:"}, {"5", "6"}}, "EST_CAR",
             f.v("ESTCAROU"));
    f.opcoes(26, {QStringLiteral("Carroceria foi forrada:"), kSimNao, kCodSimNao}, "CARFORR");
    f.opcoes(26, {QStringLiteral("Veículo Aprovado:"), kSimNao, kCodSimNao}, "VEIAPROV");
    f.texto(26, QStringLiteral("PRODUTO E MATERIAL USADO NO CARREGAMENTO"), 120, 8, true);
    f.linha();
    f.opcoes(26, {QStringLiteral("Coloração do Produto:"), {"Conforme", "Não conforme"}, {}}, "ESTADOCOL");
    f.opcoes(26, {QStringLiteral("Granulometria do Produto:"), {"Conforme", "Não conforme"}, {}},
             "GRANULOMET");
    f.opcoes(26, {QStringLiteral("Situação da Embalagem:"), {"Boas condições", "Más Condições"}, {}},
             "SITUACBAL");
    f.opcoes(26, {QStringLiteral("Produto e material conferidos e aprovados:"), kSimNao, kCodSimNao},
             "MATCONFER");
    f.observacao(f.v("OBSPRO"));
    f.assinatura(QStringLiteral("ASSINATURA DO RESPONSÁVEL - CARREGAMENTO "));
    f.secao(topo, QStringLiteral("CARREGAMENTO"));
}

void transporte(Formulario& f) {
    const qreal topo = f.y;
    f.linha(1);
    f.texto(26, QStringLiteral("Produto"), 60, 8, true);
    f.linha();
    f.opcoes(26, {QStringLiteral("Sem Umidade:"), kSimNao, kCodSimNao}, "SEMUMID");
    f.opcoes(26, {QStringLiteral("Peso Conferido:"), kSimNao, kCodSimNao}, "PESCONFER");
    f.assinatura(QStringLiteral("ACEITE - ASSINATURA DO MOTORISTA (por extenso)"));
    f.secao(topo, QStringLiteral("TRANSP"));
}

}  // namespace

// The ticket is trimmed and left-padded with zeros, so " 123" becomes "000123". A longer ticket is
// not cut.
Resultado<std::optional<Relatorio>> formularioChecklist(TDM& dm, const QString& ticket, const QString& logo) {
    const auto linha =
        primeiraLinha(dm, "impressao.checklist", QStringLiteral("TICKET"),
                      ticket.trimmed().rightJustified(6, QLatin1Char('0')), QStringLiteral("SICHKLIST"));
    // A read failure is passed on, while a ticket with no row gives an empty optional rather than
    // a failure.
    if (!linha) return linha.falha();
    if (!linha->has_value()) return std::optional<Relatorio>();
    // r refers into linha, which lives until the return, so Formulario may keep it.
    const QSqlRecord& r = **linha;
    Relatorio rel;
    rel.titulo = QStringLiteral("Check-List de Carregamento");
    Pagina pg;
    pg.nome = QStringLiteral("Page1");
    cabecalho(pg, dm, logo);
    Formulario f(pg, r);
    // The form starts just below the heading's title band, which ends at 38 mm.
    f.y = 40;
    expedicao(f);
    // A 2 mm gap between sections.
    f.linha(2);
    carregamento(f);
    f.linha(2);
    transporte(f);
    rel.paginas = {pg};
    return std::optional<Relatorio>(rel);
}

bool imprimeChecklist(TDM& dm, SaidaRelatorio& saida, const QString& ticket) {
    // The logo path depends on the TDM's Unidade.
    const auto form = formularioChecklist(dm, ticket, caminhos::logoCliente(dm.Unidade));
    if (!form) {
        dm.dialogs().erro(form.erro());
        return false;
    }
    if (!form->has_value()) {
        dm.dialogs().informacao(QStringLiteral("Registro não encontrado!"));
        return false;
    }
    saida.visualiza(**form);
    return true;
}

}  // namespace qx::rel
