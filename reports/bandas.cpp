#include "reports/bandas.h"

#include "reports/contexto.h"

namespace qx::rel {

namespace {

constexpr qreal kMargem = 10, kRodape = 12;

class Montagem {
public:
    Montagem(const DefinicaoBandas& d, Relatorio& r) : m_d(d), m_r(r) {}

    void linha(const QVariantMap& valores, bool negrito = false) {
        reserva();
        qreal x = kMargem;
        for (const Coluna& c : m_d.colunas) {
            const QVariant v = valores.value(c.campo);
            const QString t = c.casas >= 0 && v.isValid() ? numeroBr(v.toDouble(), c.casas) : v.toString();
            texto(QRectF(x, m_y, c.largura, m_d.alturaLinha), t, negrito, c.alinha);
            x += c.largura;
        }
        m_y += m_d.alturaLinha;
    }
    // A caption across the columns before the first summed one, then the sums.
    void totais(const QString& legenda, const QVariantMap& somas) {
        reserva();
        qreal x = kMargem, inicioSomas = -1;
        for (const Coluna& c : m_d.colunas) {
            if (c.soma) {
                if (inicioSomas < 0) inicioSomas = x;
                texto(QRectF(x, m_y, c.largura, m_d.alturaLinha),
                      numeroBr(somas.value(c.campo).toDouble(), qMax(0, c.casas)), true, c.alinha);
            }
            x += c.largura;
        }
        const qreal fim = inicioSomas < 0 ? m_d.mm.width() - kMargem : inicioSomas;
        texto(QRectF(kMargem, m_y, fim - kMargem, m_d.alturaLinha), legenda, true, Alinha::Esquerda);
        m_y += m_d.alturaLinha;
    }
    void titulo(const QString& t) {
        reserva();
        texto(QRectF(kMargem, m_y, m_d.mm.width() - 2 * kMargem, m_d.alturaLinha), t, true, Alinha::Esquerda);
        m_y += m_d.alturaLinha;
    }
    void fecha() {
        const int total = int(m_r.paginas.size());
        for (int i = 0; i < total; ++i)
            m_r.paginas[i].texto(
                QRectF(kMargem, m_d.mm.height() - kRodape + 3, m_d.mm.width() - 2 * kMargem, 5),
                m_d.rotuloPagina.contains(QLatin1String("%2")) ? m_d.rotuloPagina.arg(i + 1).arg(total)
                                                               : m_d.rotuloPagina.arg(i + 1),
                7, false, Alinha::Direita);
    }

private:
    // A right-aligned cell keeps a gap before the next column.
    void texto(const QRectF& r, const QString& t, bool negrito, Alinha alinha) {
        const QRectF celula = alinha == Alinha::Direita ? r.adjusted(0, 0, -2, 0) : r;
        m_pg->texto(celula, t, 8, negrito, alinha).monoespacada = m_d.monoespacada;
    }
    // A new page when the next line does not fit (or there is none yet).
    void reserva() {
        if (m_pg && m_y + m_d.alturaLinha <= m_d.mm.height() - kRodape) return;
        Pagina pg;
        pg.nome = QStringLiteral("Page%1").arg(m_r.paginas.size() + 1);
        pg.mm = m_d.mm;
        m_r.paginas.append(pg);
        m_pg = &m_r.paginas.last();
        m_y = kMargem;
        m_pg->texto(QRectF(kMargem, m_y, m_d.mm.width() - 2 * kMargem, 7), m_d.titulo, 12, true,
                    Alinha::Centro)
            .monoespacada = m_d.monoespacada;
        m_y += 8;
        for (const QString& l : m_d.cabecalho) {
            texto(QRectF(kMargem, m_y, m_d.mm.width() - 2 * kMargem, 5), l, false, Alinha::Esquerda);
            m_y += 5;
        }
        qreal x = kMargem;
        for (const Coluna& c : m_d.colunas) {
            texto(QRectF(x, m_y, c.largura, 5), c.titulo, true, c.alinha);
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

void soma(const QList<Coluna>& colunas, const QVariantMap& linha, QVariantMap& totais) {
    for (const Coluna& c : colunas)
        if (c.soma) totais[c.campo] = totais.value(c.campo).toDouble() + linha.value(c.campo).toDouble();
}

}  // namespace

Relatorio relatorioEmBandas(const DefinicaoBandas& d, const QList<QVariantMap>& linhas) {
    Relatorio r;
    r.titulo = d.titulo;
    Montagem m(d, r);
    QList<Grupo> grupos = d.grupos;
    if (grupos.isEmpty() && !d.campoGrupo.isEmpty()) {
        Grupo g;
        g.campo = d.campoGrupo;
        g.rotulo = d.rotuloGrupo;
        grupos.append(g);
    }
    struct Aberto {
        QString valor;
        QVariantMap somas;
        int linhas = 0;
    };
    QList<Aberto> abertos;  // the open group of each level, outermost first
    QVariantMap geral;
    const auto fechaAte = [&](qsizetype nivel) {  // closes the levels from the innermost down to nivel
        while (abertos.size() > nivel) {
            const Grupo& g = grupos[abertos.size() - 1];
            const Aberto a = abertos.takeLast();
            if (g.semRodape) continue;
            m.totais(g.rodape.isEmpty() ? QStringLiteral("Total ") + a.valor : g.rodape, a.somas);
            if (!g.contagem.isEmpty()) m.titulo(g.contagem + QString::number(a.linhas));
        }
    };
    for (const QVariantMap& l : linhas) {
        qsizetype muda = 0;
        while (muda < abertos.size() && abertos[muda].valor == l.value(grupos[muda].campo).toString()) ++muda;
        fechaAte(muda);
        for (qsizetype n = abertos.size(); n < grupos.size(); ++n) {
            Aberto a;
            a.valor = l.value(grupos[n].campo).toString();
            abertos.append(a);
            m.titulo(grupos[n].rotulo + abertos.last().valor);
        }
        m.linha(l);
        for (Aberto& a : abertos) {
            soma(d.colunas, l, a.somas);
            ++a.linhas;
        }
        soma(d.colunas, l, geral);
    }
    fechaAte(0);
    if (!d.totalGeral.isEmpty()) m.totais(d.totalGeral, geral);
    m.fecha();
    return r;
}

}  // namespace qx::rel
