/*
 * Builds the standard Qt print preview for a report. The printer takes the report's title and the
 * size of its first visible page, paintRequested draws a copy of the report, and an extra toolbar
 * action exports that same copy to PDF. visualiza runs the preview modally and lets it delete
 * itself on close, whereas criaVisualizacao leaves running and deleting to its caller.
 */
#include "reports/ui/saidajanelas.h"

#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace qx::rel {

QPrintPreviewDialog* SaidaJanelas::criaVisualizacao(const Relatorio& relatorio, QWidget* parent) {
    auto* dlg = new QPrintPreviewDialog(parent);
    dlg->setWindowTitle(QStringLiteral("Visualização - ") + relatorio.titulo);
    QPrinter* printer = dlg->printer();
    printer->setDocName(relatorio.titulo);
    printer->setFullPage(true);
    if (const auto v = relatorio.visiveis(); !v.isEmpty()) aplicaTamanho(*printer, v.first()->mm);
    // The report is copied: the preview repaints on zoom and printing long after the caller's run.
    QObject::connect(dlg, &QPrintPreviewDialog::paintRequested, dlg, [copia = relatorio](QPrinter* p) {
        QPainter painter(p);
        // The whole report is drawn on every request, including each zoom.
        copia.desenha(painter, *p);
    });
    // Beside printing, the report goes to a PDF file chosen by the operator.
    if (auto* barra = dlg->findChild<QToolBar*>()) {
        barra->addSeparator();
        QAction* pdf = barra->addAction(QStringLiteral("Exportar PDF"));
        pdf->setObjectName(QStringLiteral("actExportarPdf"));
        pdf->setToolTip(QStringLiteral("Exportar o relatório para um arquivo PDF"));
        QObject::connect(pdf, &QAction::triggered, dlg, [dlg, copia = relatorio] {
            QString arquivo = QFileDialog::getSaveFileName(dlg, QStringLiteral("Exportar PDF"), QString(),
                                                           QStringLiteral("PDF (*.pdf)"));
            // An empty name means the operator cancelled, and nothing is written.
            if (arquivo.isEmpty()) return;
            // Compared case-insensitively, so "rel.PDF" is kept as it is while "rel" becomes
            // "rel.pdf".
            if (!arquivo.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
                arquivo += QStringLiteral(".pdf");
            if (const auto r = copia.pdf(arquivo); !r)
                QMessageBox::warning(dlg, QStringLiteral("Atenção"), r.erro());
        });
    }
    return dlg;
}

void SaidaJanelas::visualiza(const Relatorio& relatorio) {
    QPrintPreviewDialog* dlg = criaVisualizacao(relatorio, m_parent);
    // The dialog was created with new, so this deletes it once exec returns and it closes.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->exec();
}

}  // namespace qx::rel
