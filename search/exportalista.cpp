/*
 * Writes a list model to a file chosen by its suffix. Each format walks all columns and rows
 * through the DisplayRole text and the horizontal header titles. Text formats are built as one
 * string and then saved through QSaveFile. The spreadsheet path writes cells directly with
 * libxlsxwriter, using kRoleNumero to keep numbers numeric.
 */
#include "search/exportalista.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include "search/modelolista.h"

namespace qx {

namespace {

QString texto(const QAbstractItemModel& m, int linha, int coluna) {
    return m.data(m.index(linha, coluna), Qt::DisplayRole).toString();
}

QString titulo(const QAbstractItemModel& m, int coluna) {
    return m.headerData(coluna, Qt::Horizontal, Qt::DisplayRole).toString();
}

// A cell counts as numeric only when its kRoleNumero data holds a double; empty, text or integer
// values are treated as text.
bool numerico(const QAbstractItemModel& m, int linha, int coluna) {
    const QVariant v = m.data(m.index(linha, coluna), ModeloLista::kRoleNumero);
    return v.typeId() == QMetaType::Double;
}

// QSaveFile replaces the target only on commit, so a failed export leaves any existing file
// intact. Both failures name the file.
Sucesso escreveTexto(const QString& arquivo, const QString& conteudo) {
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly)) return Falha::em(arquivo, f.errorString());
    f.write(conteudo.toUtf8());
    if (!f.commit()) return Falha::em(arquivo, f.errorString());
    return {};
}

QString comoTxt(const QAbstractItemModel& m) {
    QString out;
    QStringList campos;
    for (int c = 0; c < m.columnCount(); ++c) campos << titulo(m, c);
    out += campos.join(u'\t') + u'\n';
    for (int l = 0; l < m.rowCount(); ++l) {
        campos.clear();
        // Tabs inside a cell become spaces, so each row keeps one field per column.
        for (int c = 0; c < m.columnCount(); ++c) campos << texto(m, l, c).replace(u'\t', u' ');
        out += campos.join(u'\t') + u'\n';
    }
    return out;
}

QString comoHtml(const QAbstractItemModel& m) {
    QString out = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n<table border=\"1\">\n<tr>");
    for (int c = 0; c < m.columnCount(); ++c)
        out += QStringLiteral("<th>%1</th>").arg(titulo(m, c).toHtmlEscaped());
    out += QStringLiteral("</tr>\n");
    for (int l = 0; l < m.rowCount(); ++l) {
        out += QStringLiteral("<tr>");
        for (int c = 0; c < m.columnCount(); ++c)
            out += (numerico(m, l, c) ? QStringLiteral("<td align=\"right\">%1</td>")
                                      : QStringLiteral("<td>%1</td>"))
                       .arg(texto(m, l, c).toHtmlEscaped());
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</table>\n</body></html>\n");
    return out;
}

QString comoXml(const QAbstractItemModel& m) {
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lista>\n");
    for (int l = 0; l < m.rowCount(); ++l) {
        out += QStringLiteral("  <linha>\n");
        for (int c = 0; c < m.columnCount(); ++c)
            out += QStringLiteral("    <campo titulo=\"%1\">%2</campo>\n")
                       .arg(titulo(m, c).toHtmlEscaped(), texto(m, l, c).toHtmlEscaped());
        out += QStringLiteral("  </linha>\n");
    }
    out += QStringLiteral("</lista>\n");
    return out;
}

Sucesso comoXlsx(const QAbstractItemModel& m, const QString& arquivo) {
    const QByteArray caminho = QFile::encodeName(arquivo);
    lxw_workbook* livro = workbook_new(caminho.constData());
    if (!livro) return Falha(QStringLiteral("Não foi possível criar %1").arg(arquivo));
    lxw_worksheet* folha = workbook_add_worksheet(livro, nullptr);
    lxw_format* negrito = workbook_add_format(livro);
    format_set_bold(negrito);
    for (int c = 0; c < m.columnCount(); ++c)
        worksheet_write_string(folha, 0, lxw_col_t(c), titulo(m, c).toUtf8().constData(), negrito);
    for (int l = 0; l < m.rowCount(); ++l) {
        for (int c = 0; c < m.columnCount(); ++c) {
            const auto linha = lxw_row_t(l + 1);
            // Numeric cells are written from kRoleNumero as numbers, not from their display text.
            if (numerico(m, l, c)) {
                const double v = m.data(m.index(l, c), ModeloLista::kRoleNumero).toDouble();
                worksheet_write_number(folha, linha, lxw_col_t(c), v, nullptr);
            } else {
                worksheet_write_string(folha, linha, lxw_col_t(c), texto(m, l, c).toUtf8().constData(),
                                       nullptr);
            }
        }
    }
    // Closing the workbook writes the file, and its error code becomes the failure message.
    const lxw_error rc = workbook_close(livro);
    if (rc != LXW_NO_ERROR) return Falha::em(arquivo, QString::fromUtf8(lxw_strerror(rc)));
    return {};
}

}  // namespace

Sucesso exportaLista(const QAbstractItemModel& modelo, const QString& arquivo) {
    // The suffix is compared in lower case, so "Lista.XLSX" takes the spreadsheet path. Any other
    // or missing suffix falls back to tab-separated text.
    const QString sufixo = QFileInfo(arquivo).suffix().toLower();
    if (sufixo == QLatin1String("xlsx")) return comoXlsx(modelo, arquivo);
    if (sufixo == QLatin1String("html") || sufixo == QLatin1String("htm"))
        return escreveTexto(arquivo, comoHtml(modelo));
    if (sufixo == QLatin1String("xml")) return escreveTexto(arquivo, comoXml(modelo));
    return escreveTexto(arquivo, comoTxt(modelo));
}

}  // namespace qx
