/*
 * A page-at-a-time preview dialog. The dialog owns its copy of the report, and a Folha widget
 * inside a scroll area keeps a reference to that copy, painting only the current page at the
 * current scale. Every navigation control goes through mostraPagina, which clamps the index and
 * resizes the sheet; zoom rescales the same page. Printing and PDF export ask the operator through
 * the replaceable Perguntas callbacks. SaidaPrevia opens this dialog modally as the report
 * windows' output.
 */
#include "reports/ui/previarelatorio.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace qx::rel {

// The sheet of the page on screen, drawn from the report when painted.
class PreviaRelatorio::Folha : public QWidget {
public:
    Folha(const Relatorio& r, QWidget* parent) : QWidget(parent), m_r(r) {}
    void define(int indice, qreal escala) {
        m_indice = indice;
        const auto v = m_r.visiveis();
        // An index past the visible pages, as with an empty report, falls back to an A4 portrait
        // sheet of 210 x 297 mm.
        const QSizeF mm = indice < v.size() ? v[indice]->mm : QSizeF(210, 297);
        // Pixels per millimetre. At 96 logical dpi and scale 0.9 this is 96/25.4*0.9 ≈ 3.40, so a
        // 210 mm width gives a 715-pixel sheet after rounding up.
        m_dpmm = logicalDpiX() / 25.4 * escala;
        setFixedSize(qCeil(mm.width() * m_dpmm), qCeil(mm.height() * m_dpmm));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        m_r.desenhaPagina(p, m_indice, m_dpmm);
    }

private:
    // Refers to the dialog's m_relatorio, which lives as long as this child widget.
    const Relatorio& m_r;
    int m_indice = 0;
    qreal m_dpmm = 1;
};

PreviaRelatorio::PreviaRelatorio(Relatorio relatorio, QWidget* parent)
    : QDialog(parent), m_relatorio(std::move(relatorio)) {
    m_perguntas.arquivoPdf = [](QWidget* janela) {
        return QFileDialog::getSaveFileName(janela, QStringLiteral("Exportar PDF"), QString(),
                                            QStringLiteral("PDF (*.pdf)"));
    };
    m_perguntas.impressora = [](QPrinter& impressora, QWidget* janela) {
        QPrintDialog dlg(&impressora, janela);
        return dlg.exec() == QDialog::Accepted;
    };
    setWindowTitle(QStringLiteral("Visualização - ") + m_relatorio.titulo);
    // Counted once here; the page bounds, the spin range and the "de N" label all rely on it.
    m_total = int(m_relatorio.visiveis().size());
    auto* layout = new QVBoxLayout(this);
    auto* barra = new QToolBar(this);
    layout->addWidget(barra);
    // The lambda captures by reference but is only called during construction; the slots it
    // connects capture this.
    const auto acao = [&](const char* nome, const QString& texto, auto fn) {
        QAction* a = barra->addAction(texto);
        a->setObjectName(QLatin1String(nome));
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    acao("actPrimeira", QStringLiteral("<<"), [this] { mostraPagina(0); });
    acao("actAnterior", QStringLiteral("<"), [this] { mostraPagina(m_pagina - 1); });
    m_numero = new QSpinBox(barra);
    m_numero->setObjectName(QStringLiteral("spnPagina"));
    // At least 1, so an empty report still has a valid spin range.
    m_numero->setRange(1, qMax(1, m_total));
    barra->addWidget(m_numero);
    m_de = new QLabel(QStringLiteral(" de %1 ").arg(m_total), barra);
    barra->addWidget(m_de);
    // The spin box counts from 1, while page indices count from 0.
    connect(m_numero, &QSpinBox::valueChanged, this, [this](int n) { mostraPagina(n - 1); });
    acao("actProxima", QStringLiteral(">"), [this] { mostraPagina(m_pagina + 1); });
    acao("actUltima", QStringLiteral(">>"), [this] { mostraPagina(m_total - 1); });
    barra->addSeparator();
    acao("actMenosZoom", QStringLiteral("-"), [this] { zoom(1 / 1.25); });
    acao("actMaisZoom", QStringLiteral("+"), [this] { zoom(1.25); });
    barra->addSeparator();
    acao("actImprimir", QStringLiteral("Imprimir"), [this] {
        if (const Sucesso r = imprime(); !r) QMessageBox::warning(this, QStringLiteral("Atenção"), r.erro());
    });
    acao("actExportarPdf", QStringLiteral("Exportar PDF"), [this] {
        if (const Sucesso r = exportaPdf(); !r)
            QMessageBox::warning(this, QStringLiteral("Atenção"), r.erro());
    });
    m_rolagem = new QScrollArea(this);
    m_rolagem->setAlignment(Qt::AlignHCenter);
    m_rolagem->setBackgroundRole(QPalette::Dark);
    m_folha = new Folha(m_relatorio, m_rolagem);
    m_rolagem->setWidget(m_folha);
    layout->addWidget(m_rolagem);
    resize(1000, 760);
    m_escala = 0.9;
    mostraPagina(0);
}

void PreviaRelatorio::mostraPagina(int indice) {
    // With 5 pages, ">" from index 4 asks for 5 and stays at 4. With no pages, m_total-1 is -1,
    // and qMax keeps the upper bound at 0.
    m_pagina = qBound(0, indice, qMax(0, m_total - 1));
    // Blocking the signal stops setValue from calling back into mostraPagina.
    const QSignalBlocker b(m_numero);
    m_numero->setValue(m_pagina + 1);
    m_folha->define(m_pagina, m_escala);
}

void PreviaRelatorio::zoom(qreal fator) {
    // Each step multiplies or divides by 1.25 and stays within 0.25 to 4.0; from the initial 0.9,
    // two "+" presses give 1.40625.
    m_escala = qBound(0.25, m_escala * fator, 4.0);
    m_folha->define(m_pagina, m_escala);
}

Sucesso PreviaRelatorio::imprime() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_relatorio.titulo);
    printer.setFullPage(true);
    // The paper is set from the first visible page before the dialog opens, so the dialog shows
    // that size.
    if (const auto v = m_relatorio.visiveis(); !v.isEmpty()) aplicaTamanho(printer, v.first()->mm);
    // A cancelled print dialog counts as success, so the caller shows no message.
    if (!m_perguntas.impressora(printer, this)) return {};
    // A printer that cannot start (an output file that cannot be written) draws nothing: say so.
    QPainter painter;
    if (!painter.begin(&printer)) return Falha(QStringLiteral("Não foi possível imprimir o relatório."));
    m_relatorio.desenha(painter, printer);
    // end can still fail after drawing, and it is reported with the same message.
    if (!painter.end()) return Falha(QStringLiteral("Não foi possível imprimir o relatório."));
    return {};
}

Sucesso PreviaRelatorio::exportaPdf(QString arquivo) {
    if (arquivo.isEmpty()) {
        arquivo = m_perguntas.arquivoPdf(this);
        // A cancelled file dialog is also success, with nothing written.
        if (arquivo.isEmpty()) return {};
        // The suffix is added only to a name the operator chose; a name passed in is used as
        // given.
        if (!arquivo.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) arquivo += QStringLiteral(".pdf");
    }
    return Sucesso::de(m_relatorio.pdf(arquivo));
}

void SaidaPrevia::visualiza(const Relatorio& relatorio) {
    // The parent is the output's window, which the QPointer turns to null if that widget has been
    // destroyed.
    PreviaRelatorio dlg(relatorio, janela());
    dlg.exec();
}

}  // namespace qx::rel
