/*
 * Lays out a banded listing as the pages of a Relatorio. relatorioEmBandas walks the rows, finds
 * the outermost group level that changes, closes the inner groups with their totals and prints new
 * headers, then prints the detail line and adds the row to every level and to the grand total.
 * Montagem keeps the current page and vertical position. Every band calls reserva first, which
 * opens a page with the title, header lines, column captions and a rule when the next line would
 * not fit. At the end, fecha adds "Página n/total" footers unless reserva already put a page label
 * on each page. textoComCampos fills the {FIELD} placeholders of group headers from the current
 * row.
 */
#include "reports/bandas.h"

#include <QDate>

#include "reports/contexto.h"

namespace qx::rel {

namespace {

// The margin and the space kept free for the footer, in the same units as the page size m_d.mm.
constexpr qreal kMargem = 10, kRodape = 12;

// A casas of zero or more forces a number with that many decimals, and -1 keeps the value as it
// is. Dates print as dd/MM/yyyy, and an invalid value prints as empty.
QString textoDe(const QVariant& v, int casas) {
    if (!v.isValid()) return {};
    if (casas >= 0) return numeroBr(v.toDouble(), casas);
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

class Montagem {
public:
    Montagem(const DefinicaoBandas& d, Relatorio& r) : m_d(d), m_r(r) {}

    void linha(const QVariantMap& valores) {
        reserva();
        qreal x = kMargem;
        for (const Coluna& c : m_d.colunas) {
            const QVariant v = c.valor ? c.valor(valores) : valores.value(c.campo);
            texto(QRectF(x, m_y, c.largura, m_d.alturaLinha), textoDe(v, c.casas), 8, false, c.alinha);
            x += c.largura;
        }
        m_y += m_d.alturaLinha;
    }
    // A line of totals: the caption over the columns before the first summed one, the sums in theirs.
    void total(const QString& rotulo, const QVariantMap& somas) {
        reserva();
        // inicioSomas is the x of the first summed column. For example, with a margin of 10 and
        // columns of widths 30 and 40 where only the second is summed, inicioSomas is 40 and the
        // caption gets a width of 30, never less than 20. With no summed column the caption spans
        // all the columns.
        qreal x = kMargem, inicioSomas = -1;
        for (const Coluna& c : m_d.colunas) {
            if (c.soma) {
                if (inicioSomas < 0) inicioSomas = x;
                texto(QRectF(x, m_y, c.largura, m_d.alturaLinha),
                      numeroBr(somas.value(c.campo).toDouble(), qMax(0, c.casas)), 8, true, c.alinha);
            }
            x += c.largura;
        }
        if (inicioSomas < 0) inicioSomas = x;
        texto(QRectF(kMargem, m_y, qMax<qreal>(20, inicioSomas - kMargem), m_d.alturaLinha), rotulo, 8, true);
        m_y += m_d.alturaLinha;
    }
    // Captions in the summed columns (over the grand totals).
    void legendas(const QHash<QString, QString>& l) {
        if (l.isEmpty()) return;
        reserva();
        qreal x = kMargem;
        for (const Coluna& c : m_d.colunas) {
            if (l.contains(c.campo))
                texto(QRectF(x, m_y, c.largura, m_d.alturaLinha), l.value(c.campo), 8, true, c.alinha);
            x += c.largura;
        }
        m_y += m_d.alturaLinha;
    }
    void titulo(const QString& t) {
        reserva();
        texto(QRectF(kMargem, m_y, m_d.mm.width() - 2 * kMargem, m_d.alturaLinha), t, 8, true);
        m_y += m_d.alturaLinha;
    }
    void fecha() {
        if (m_pg) m_pg->elementos.squeeze();
        const int total = int(m_r.paginas.size());
        // With a page label, reserva already numbered each page, and only then is the total page
        // count known.
        if (!m_d.rotuloPagina.isEmpty()) return;
        for (int i = 0; i < total; ++i) {
            m_r.paginas[i].elementos.reserve(m_r.paginas[i].elementos.size() + 1);
            m_r.paginas[i].texto(
                QRectF(kMargem, m_d.mm.height() - kRodape + 3, m_d.mm.width() - 2 * kMargem, 5),
                QStringLiteral("Página %1/%2").arg(i + 1).arg(total), 7, false, Alinha::Direita);
        }
    }

private:
    // Every text of the bands; a right-aligned cell keeps a gap before the next column.
    void texto(const QRectF& r, const QString& t, qreal pontos, bool negrito = false,
               Alinha alinha = Alinha::Esquerda) {
        const QRectF celula = alinha == Alinha::Direita ? r.adjusted(0, 0, -2, 0) : r;
        m_pg->texto(celula, t, pontos, negrito, alinha).monoespacada = m_d.monoespacada;
    }
    // A new page when the next line does not fit (or there is none yet).
    void reserva() {
        // The next line fits when its bottom stays within the page height minus the footer space.
        if (m_pg && m_y + m_d.alturaLinha <= m_d.mm.height() - kRodape) return;
        if (m_pg) m_pg->elementos.squeeze();  // a full page gives back what its list grew ahead
        Pagina pg;
        pg.nome = QStringLiteral("Page%1").arg(m_r.paginas.size() + 1);
        pg.mm = m_d.mm;
        m_r.paginas.append(pg);
        // The pointer is taken again after every append, because appending can move the pages.
        m_pg = &m_r.paginas.last();
        m_y = kMargem;
        const qreal largura = m_d.mm.width() - 2 * kMargem;
        // The title and the page label share the first 8 units. The header lines, centred lines,
        // column captions and the rule follow below them.
        texto(QRectF(kMargem, m_y, largura, 7), m_d.titulo, 12, true, Alinha::Centro);
        if (!m_d.rotuloPagina.isEmpty())
            texto(QRectF(kMargem, m_y, largura, 5), m_d.rotuloPagina + QString::number(m_r.paginas.size()), 8,
                  false, Alinha::Direita);
        m_y += 8;
        for (const QString& l : m_d.cabecalho) {
            texto(QRectF(kMargem, m_y, largura, 5), l, 8);
            m_y += 5;
        }
        for (const QString& l : m_d.cabecalhoCentro) {
            texto(QRectF(kMargem, m_y, largura, 5), l, 8, true, Alinha::Centro);
            m_y += 5;
        }
        qreal x = kMargem;
        for (const Coluna& c : m_d.colunas) {
            texto(QRectF(x, m_y, c.largura, 5), c.titulo, 8, true, c.alinha);
            x += c.largura;
        }
        m_y += 5.5;
        m_pg->linha(QPointF(kMargem, m_y), QPointF(m_d.mm.width() - kMargem, m_y));
        m_y += 1;
    }

    const DefinicaoBandas& m_d;
    Relatorio& m_r;
    Pagina* m_pg = nullptr;
    qreal m_y = 0;
};

// Adds only the summed columns. A field missing from the row counts as 0.
void soma(const QList<Coluna>& colunas, const QVariantMap& linha, QVariantMap& totais) {
    for (const Coluna& c : colunas)
        if (c.soma) totais[c.campo] = totais.value(c.campo).toDouble() + linha.value(c.campo).toDouble();
}

// One group level: the value now open, its running sums and its row count.
struct Nivel {
    Grupo grupo;
    QString valor;
    QVariantMap somas;
    int linhas = 0;
};

}  // namespace

namespace {
// A field name of a band text: a letter or '_', then letters, digits or '_' (ASCII).
bool nomeDeCampo(QStringView nome) {
    if (nome.isEmpty()) return false;
    for (qsizetype i = 0; i < nome.size(); ++i) {
        const char16_t c = nome[i].unicode();
        const bool letra = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        // After the first character, digits are allowed as well: "A1" is a name, but "1A", "a b"
        // and "" are not.
        if (!letra && (i == 0 || c < u'0' || c > u'9')) return false;
    }
    return true;
}
}  // namespace

QString textoComCampos(const QString& modelo, const QVariantMap& linha) {
    // Read by hand, not with a pattern: a listing asks once per group header, thousands of times a run.
    const QStringView m(modelo);
    QString saida;
    qsizetype i = 0;
    for (;;) {
        const qsizetype abre = m.indexOf(u'{', i);
        const qsizetype fecha = abre < 0 ? -1 : m.indexOf(u'}', abre + 1);
        // An opening brace without a closing one ends the scan, and the rest is copied as it is.
        // For example, "Cliente: {NOME} {x y}" with NOME "ACME " gives "Cliente: ACME {x y}".
        if (fecha < 0) break;
        saida += m.sliced(i, abre - i);
        const QStringView nome = m.sliced(abre + 1, fecha - abre - 1);
        if (nomeDeCampo(nome)) {
            // A field missing from the row gives an invalid value and so an empty text.
            saida += textoDe(linha.value(nome.toString()), -1).trimmed();
            i = fecha + 1;
        } else {  // not a field: the brace stays, and the search goes on after it
            saida += u'{';
            i = abre + 1;
        }
    }
    saida += m.sliced(i);
    return saida;
}

Relatorio relatorioEmBandas(const DefinicaoBandas& d, QList<QVariantMap> linhas) {
    Relatorio r;
    r.titulo = d.titulo;
    Montagem m(d, r);
    QList<Nivel> niveis;
    for (const Grupo& g : d.grupos) {
        Nivel v;
        v.grupo = g;
        niveis.append(v);
    }
    // With no groups defined, a single group on campoGrupo is built, with the header rotuloGrupo
    // followed by the field.
    if (niveis.isEmpty() && !d.campoGrupo.isEmpty()) {
        Nivel v;
        v.grupo = {d.campoGrupo, d.rotuloGrupo + QStringLiteral("{%1}").arg(d.campoGrupo), {}};
        niveis.append(v);
    }
    QVariantMap geral;
    // Closes the groups from the innermost down to (and with) level n.
    const auto fecha = [&](int n) {
        for (int i = int(niveis.size()) - 1; i >= n; --i) {
            Nivel& v = niveis[i];
            if (!v.grupo.semRodape)
                m.total(v.grupo.rodape.isEmpty() ? QStringLiteral("Total ") + v.valor : v.grupo.rodape,
                        v.somas);
            if (!v.grupo.contagem.isEmpty()) m.titulo(v.grupo.contagem + QString::number(v.linhas));
            v.somas.clear();
            v.linhas = 0;
        }
    };
    for (int i = 0; i < linhas.size(); ++i) {
        const QVariantMap& l = linhas[i];
        int muda = -1;  // the outermost level whose value changes here
        // The first row opens every level. A change at level n reopens n and every inner level:
        // with the levels UF and CIDADE, rows (SP,X) then (RJ,X) close CIDADE and then UF, and
        // print both headers again.
        for (int n = 0; n < niveis.size() && muda < 0; ++n)
            if (i == 0 || l.value(niveis[n].grupo.campo).toString() != niveis[n].valor) muda = n;
        if (muda >= 0) {
            if (i > 0) fecha(muda);
            for (int n = muda; n < niveis.size(); ++n) {
                niveis[n].valor = l.value(niveis[n].grupo.campo).toString();
                m.titulo(textoComCampos(niveis[n].grupo.cabecalho, l));
            }
        }
        if (d.detalhes) m.linha(l);
        for (Nivel& v : niveis) {
            soma(d.colunas, l, v.somas);
            ++v.linhas;
        }
        soma(d.colunas, l, geral);
        linhas[i] = QVariantMap();  // laid out: its values live on in the page's texts only
    }
    // With no rows there are no group footers. The grand-total captions and line are still printed
    // when they are defined, and if nothing was printed no page is created.
    if (!linhas.isEmpty()) fecha(0);
    m.legendas(d.legendasTotalGeral);
    if (!d.rotuloTotalGeral.isEmpty()) m.total(d.rotuloTotalGeral, geral);
    m.fecha();
    return r;
}

}  // namespace qx::rel
