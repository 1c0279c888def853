/*
 * Describes a report as pages of elements positioned in millimetres, and renders the visible pages
 * to a paint device or to PDF bytes. Pagina's builders append text, lines, boxes and images and
 * return the new element for further settings. Names and images are held in side lists and
 * referenced by index. Drawing runs pdf, aplicaTamanho, desenha, desenhaPagina once per visible
 * page, then desenhaCopia once per copy. Each copy is shifted down by the page height times its
 * index. An element can be limited to one copy or hidden, and bracketed names in text are replaced
 * from the report's variables by expande at draw time. textos lists the same expanded texts in the
 * same order.
 */
#include "reports/relatorio.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace qx::rel {

namespace {

const QString kFonte = QStringLiteral("DejaVu Sans");
// Text marked monoespacada, such as the dot-matrix grid lines, uses this font so columns align.
const QString kFonteMono = QStringLiteral("DejaVu Sans Mono");

int flagsDe(Alinha a) {
    const int h = a == Alinha::Centro    ? Qt::AlignHCenter
                  : a == Alinha::Direita ? Qt::AlignRight
                                         : Qt::AlignLeft;
    // Every text is vertically centred and kept on a single line; only the horizontal alignment
    // varies.
    return h | Qt::AlignVCenter | Qt::TextSingleLine;
}

}  // namespace

Elemento& Pagina::texto(const QRectF& r, const QString& t, qreal pontos, bool negrito, Alinha alinha) {
    Elemento e;
    e.tipo = Elemento::Texto;
    e.mm = r;
    e.texto = t;
    e.pontos = pontos;
    e.negrito = negrito;
    e.alinha = alinha;
    elementos.append(e);
    // The reference points into the element list and is valid only until the next element is
    // appended, so set its fields right away.
    return elementos.last();
}

Elemento& Pagina::linha(const QPointF& de, const QPointF& ate) {
    Elemento e;
    e.tipo = Elemento::Linha;
    // The two points become the rectangle's corners; drawing joins topLeft to bottomRight, so a
    // horizontal line has zero height.
    e.mm = QRectF(de, ate);
    elementos.append(e);
    return elementos.last();
}

Elemento& Pagina::caixa(const QRectF& r) {
    Elemento e;
    e.tipo = Elemento::Caixa;
    e.mm = r;
    elementos.append(e);
    return elementos.last();
}

Elemento& Pagina::imagem(const QRectF& r, const QImage& i) {
    Elemento e;
    e.tipo = Elemento::Imagem;
    e.mm = r;
    // The element holds the image's index in imagens.
    e.imagem = int(imagens.size());
    imagens.append(i);
    elementos.append(e);
    return elementos.last();
}

void Pagina::nomeia(Elemento& e, const QString& n) {
    // Names are not checked for duplicates; elemento returns the first element with a matching
    // name.
    e.nome = int(nomes.size());
    nomes.append(n);
}

Elemento* Pagina::elemento(const QString& n) {
    for (Elemento& e : elementos)
        if (e.nome >= 0 && nomes.value(e.nome) == n) return &e;
    return nullptr;
}

Pagina* Relatorio::pagina(const QString& nome) {
    for (Pagina& p : paginas)
        if (p.nome == nome) return &p;
    return nullptr;
}

void Relatorio::mostraSomente(const QString& nome) {
    // Every other page is hidden; a name that matches no page hides them all.
    for (Pagina& p : paginas) p.visivel = p.nome == nome;
}

QList<const Pagina*> Relatorio::visiveis() const {
    // The pointers refer into paginas and stay valid only while that list is unchanged.
    QList<const Pagina*> v;
    for (const Pagina& p : paginas)
        if (p.visivel) v.append(&p);
    return v;
}

QString substituiNomes(const QString& texto, const QRegularExpression& padrao,
                       const std::function<QString(const QString&, const QString&)>& troca) {
    QString saida;
    qsizetype fim = 0;
    for (auto it = padrao.globalMatch(texto); it.hasNext();) {
        const auto m = it.next();
        saida += texto.mid(fim, m.capturedStart() - fim);
        // troca receives the first capture and the whole match; the text between matches is copied
        // unchanged.
        saida += troca(m.captured(1), m.captured(0));
        fim = m.capturedEnd();
    }
    return saida + texto.mid(fim);
}

QString Relatorio::expande(const QString& texto) const {
    // Matches bracketed names that start with a letter or underscore, so "[1]" is left alone;
    // names are case-sensitive.
    static const QRegularExpression var(QStringLiteral("\\[([A-Za-z_][A-Za-z0-9_]*)\\]"));
    return substituiNomes(texto, var, [this](const QString& nome, const QString& inteiro) {
        const auto v = variaveis.constFind(nome);
        // An unknown name is kept with its brackets, so it prints as written.
        return v != variaveis.cend() ? *v : inteiro;
    });
}

QStringList Relatorio::textos() const {
    QStringList t;
    // Collects text per visible page and per copy. It does not drop copies that desenhaPagina
    // skips for not fitting on the sheet.
    for (const Pagina* p : visiveis())
        for (int c = 0; c < p->copias; ++c)
            for (const Elemento& e : p->elementos)
                if (e.tipo == Elemento::Texto && e.visivel && (e.copia < 0 || e.copia == c))
                    t.append(expande(e.texto));
    return t;
}

void aplicaTamanho(QPagedPaintDevice& d, const QSizeF& mm) {
    const bool deitada = mm.width() > mm.height();
    // The size is always given in portrait form, with orientation set separately: 297 by 210
    // becomes a 210 by 297 page in landscape.
    const QSizeF retrato = deitada ? mm.transposed() : mm;
    QPageLayout layout(QPageSize(retrato, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       deitada ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    // No margins and full-page mode make element coordinates start at the sheet corner.
    layout.setMode(QPageLayout::FullPageMode);
    d.setPageLayout(layout);
}

void Relatorio::desenhaCopia(QPainter& p, const Pagina& pg, int copia, qreal topo, qreal dpmm) const {
    auto px = [&](const QRectF& r) {
        return QRectF(r.x() * dpmm, (r.y() + topo) * dpmm, r.width() * dpmm, r.height() * dpmm);
    };
    for (const Elemento& e : pg.elementos) {
        if (!e.visivel || (e.copia >= 0 && e.copia != copia)) continue;
        const QRectF r = px(e.mm);
        // The pen is 0.25 mm wide and at least one device pixel; at 300 dpi, about 11.8 dots per
        // mm, that is roughly 2.95 px.
        p.setPen(QPen(Qt::black, qMax(1.0, 0.25 * dpmm),
                      e.tipo == Elemento::Tracejada ? Qt::DashLine : Qt::SolidLine));
        p.setBrush(Qt::NoBrush);
        switch (e.tipo) {
            case Elemento::Texto: {
                QFont f(e.monoespacada ? kFonteMono : kFonte);
                f.setPointSizeF(e.pontos);
                f.setBold(e.negrito);
                p.setFont(f);
                p.save();
                // The clip cuts text that overflows its rectangle instead of letting it spill onto
                // neighbouring fields.
                p.setClipRect(r);
                p.drawText(r, flagsDe(e.alinha), expande(e.texto));
                p.restore();
                break;
            }
            case Elemento::Linha:
            case Elemento::Tracejada:
                p.drawLine(r.topLeft(), r.bottomRight());
                break;
            case Elemento::Caixa:
                p.drawRect(r);
                break;
            case Elemento::Imagem:
                // An index outside imagens gives a null image, which is skipped.
                if (const QImage i = pg.imagens.value(e.imagem); !i.isNull()) p.drawImage(r, i);
                break;
        }
    }
}

void Relatorio::desenha(QPainter& p, QPagedPaintDevice& d) const {
    bool primeira = true;
    for (const Pagina* pg : visiveis()) {
        // The first page is the one the device was begun with; a later page of another size asks for it.
        if (!primeira) {
            // Compares against the current oriented full size, which for landscape is in the same
            // order as pg->mm, so equal sizes skip the layout change.
            if (d.pageLayout().fullRect(QPageLayout::Millimeter).size() != pg->mm) aplicaTamanho(d, pg->mm);
            d.newPage();
        }
        primeira = false;
        desenhaPagina(p, *pg, d.logicalDpiX() / 25.4);
    }
}

void Relatorio::desenhaPagina(QPainter& p, int indice, qreal dpmm) const {
    const auto v = visiveis();
    // An index outside the visible pages draws nothing.
    if (indice >= 0 && indice < v.size()) desenhaPagina(p, *v[indice], dpmm);
}

void Relatorio::desenhaPagina(QPainter& p, const Pagina& pg, qreal dpmm) const {
    const qreal alt = pg.altura();
    for (int c = 0; c < pg.copias; ++c) {
        const qreal topo = c * alt;
        // If altura() were 148.5 on a 297 mm sheet with three copies, the third would start at 297
        // and be skipped.
        if (topo >= pg.mm.height() - 0.01) break;  // a half sheet keeps only what fits
        desenhaCopia(p, pg, c, topo, dpmm);
        // A dashed cut line is drawn between copies only when corte is set and the next copy
        // starts inside the sheet.
        if (pg.corte && c + 1 < pg.copias && topo + alt < pg.mm.height() - 0.01) {
            p.setPen(QPen(Qt::black, qMax(1.0, 0.2 * dpmm), Qt::DashLine));
            p.drawLine(QPointF(0, (topo + alt) * dpmm), QPointF(pg.mm.width() * dpmm, (topo + alt) * dpmm));
        }
    }
}

Resultado<QByteArray> Relatorio::pdf(const QString& arquivo) const {
    if (visiveis().isEmpty()) return Falha(QStringLiteral("O relatório não tem páginas visíveis."));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter w(&buffer);
        w.setResolution(300);
        w.setTitle(titulo);
        w.setCreator(QStringLiteral("Q.X. Balança"));
        // Must be set before begin so the first page has the first visible page's size; desenha
        // adjusts later pages.
        aplicaTamanho(w, visiveis().first()->mm);
        QPainter p;
        if (!p.begin(&w)) return Falha(QStringLiteral("Não foi possível gerar o PDF."));
        desenha(p, w);
        p.end();
    }
    // An empty file name returns only the bytes, without writing a file.
    if (arquivo.isEmpty()) return bytes;
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
        return Falha::em(arquivo, f.errorString());
    return bytes;
}

}  // namespace qx::rel
