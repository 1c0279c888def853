#include "reports/ui/saidajanelas.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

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
        copia.desenha(painter, *p);
    });
    return dlg;
}

void SaidaJanelas::visualiza(const Relatorio& relatorio) {
    QPrintPreviewDialog* dlg = criaVisualizacao(relatorio, m_parent);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->exec();
}

}  // namespace qx::rel
