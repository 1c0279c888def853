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
            m_pg->texto(QRectF(x, m_y, c.largura, m_d.alturaLinha), t, 8, negrito, c.alinha);
            x += c.largura;
        }
        m_y += m_d.alturaLinha;
    }
    void titulo(const QString& t) {
        reserva();
        m_pg->texto(QRectF(kMargem, m_y, m_d.mm.width() - 2 * kMargem, m_d.alturaLinha), t, 8, true);
        m_y += m_d.alturaLinha;
    }
    void fecha() {
        const int total = int(m_r.paginas.size());
        for (int i = 0; i < total; ++i)
            m_r.paginas[i].texto(
                QRectF(kMargem, m_d.mm.height() - kRodape + 3, m_d.mm.width() - 2 * kMargem, 5),
                QStringLiteral("Página %1/%2").arg(i + 1).arg(total), 7, false, Alinha::Direita);
    }

private:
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
                    Alinha::Centro);
        m_y += 8;
        for (const QString& l : m_d.cabecalho) {
            m_pg->texto(QRectF(kMargem, m_y, m_d.mm.width() - 2 * kMargem, 5), l, 8);
            m_y += 5;
        }
        qreal x = kMargem;
        for (const Coluna& c : m_d.colunas) {
            m_pg->texto(QRectF(x, m_y, c.largura, 5), c.titulo, 8, true, c.alinha);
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
    QVariantMap grupo, geral;
    QString atual;
    const QString campoRotulo = d.colunas.isEmpty() ? QString() : d.colunas.first().campo;
    const auto fechaGrupo = [&] {
        grupo[campoRotulo] = QStringLiteral("Total ") + atual;
        m.linha(grupo, true);
        grupo.clear();
    };
    for (int i = 0; i < linhas.size(); ++i) {
        const QVariantMap& l = linhas[i];
        if (!d.campoGrupo.isEmpty()) {
            const QString valor = l.value(d.campoGrupo).toString();
            if (i == 0 || valor != atual) {
                if (i > 0) fechaGrupo();
                atual = valor;
                m.titulo(d.rotuloGrupo + valor);
            }
        }
        m.linha(l);
        soma(d.colunas, l, grupo);
        soma(d.colunas, l, geral);
    }
    if (!d.campoGrupo.isEmpty() && !linhas.isEmpty()) fechaGrupo();
    geral[campoRotulo] = QStringLiteral("Total Geral");
    m.linha(geral, true);
    m.fecha();
    return r;
}

}  // namespace qx::rel
