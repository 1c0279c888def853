#pragma once
// The report layer: a report is a list of pages laid out in millimetres, each page holding one or more copies
// of its contents one under the other (with a dashed cut line between them), and a table of named variables
// that texts quote as [NAME]. Pages are shown or hidden per run; elements can be named to be switched on and
// off (signature lines) or kept to one copy. Drawing goes to any paged device: the PDF writer, the printer
// of the preview, a PDF in memory for the printer system.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

#include "data/resultado.h"

class QPainter;
class QRegularExpression;
class QPagedPaintDevice;

namespace qx::rel {

enum class Alinha : quint8 { Esquerda, Centro, Direita };

// One element of a page. A listing holds hundreds of thousands of them, so the element stays small: its
// name and image, which few elements have, live in their page's tables.
struct Elemento {
    enum Tipo : quint8 { Texto, Linha, Caixa, Tracejada, Imagem };
    QRectF mm;          // position and size within one copy; a line runs from top-left to bottom-right
    QString texto;      // [NAME] quotes a variable
    qreal pontos = 9;   // font size
    int nome = -1;      // index in the page's names (to find it again: signature lines); -1: none
    int imagem = -1;    // index in the page's images; -1: none
    qint16 copia = -1;  // -1: every copy; otherwise only that copy (0 the first)
    Tipo tipo = Texto;
    Alinha alinha = Alinha::Esquerda;
    bool negrito = false;
    bool monoespacada = false;
    bool visivel = true;
};

struct Pagina {
    QString nome;
    QSizeF mm{210, 297};  // paper size; wider than tall prints landscape
    bool visivel = true;
    int copias = 1;
    qreal alturaCopia = 0;  // 0: the paper height shared by the copies
    bool corte = true;      // a dashed line between copies
    QList<Elemento> elementos;
    QStringList nomes;      // the elements' names
    QList<QImage> imagens;  // the elements' images

    Elemento& texto(const QRectF& mm, const QString& texto, qreal pontos = 9, bool negrito = false,
                    Alinha alinha = Alinha::Esquerda);
    Elemento& linha(const QPointF& de, const QPointF& ate);
    Elemento& caixa(const QRectF& mm);
    Elemento& imagem(const QRectF& mm, const QImage& imagem);
    // Names e, an element of this page, so that elemento(nome) finds it.
    void nomeia(Elemento& e, const QString& nome);
    Elemento* elemento(const QString& nome);
    qreal altura() const { return alturaCopia > 0 ? alturaCopia : mm.height() / qMax(1, copias); }
};

class Relatorio {
public:
    QString titulo;
    QList<Pagina> paginas;
    QHash<QString, QString> variaveis;

    Pagina* pagina(const QString& nome);
    // Every page hidden but the one named.
    void mostraSomente(const QString& nome);
    QList<const Pagina*> visiveis() const;
    // A text with each [NAME] replaced by its variable (an unknown name stays as written).
    QString expande(const QString& texto) const;
    // Every text of the visible pages as it prints, one element a line (for checks and the e-mail body).
    QStringList textos() const;

    // Draws the visible pages on a device already begun by painter; the first page is the device's current.
    void desenha(QPainter& painter, QPagedPaintDevice& dispositivo) const;
    // Draws one visible page (0 the first) at dpmm device pixels per millimetre, its top-left at the origin.
    void desenhaPagina(QPainter& painter, int indice, qreal dpmm) const;
    // The visible pages as a PDF file, or in memory (arquivo empty).
    Resultado<QByteArray> pdf(const QString& arquivo = {}) const;

private:
    void desenhaPagina(QPainter& p, const Pagina& pg, qreal dpmm) const;
    void desenhaCopia(QPainter& p, const Pagina& pg, int copia, qreal topoMm, qreal dpmm) const;
};

// texto with each match of padrao (its first group a name) replaced by troca(name, whole match).
QString substituiNomes(const QString& texto, const QRegularExpression& padrao,
                       const std::function<QString(const QString&, const QString&)>& troca);

// The page size for a paged device: landscape when wider than tall.
void aplicaTamanho(QPagedPaintDevice& dispositivo, const QSizeF& mm);

}  // namespace qx::rel

// A page of a listing holds hundreds of elements: growing the list moves them instead of copying each.
Q_DECLARE_TYPEINFO(qx::rel::Elemento, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(qx::rel::Pagina, Q_RELOCATABLE_TYPE);
