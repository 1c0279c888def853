/*
 * Strips accents by decomposing each non-ASCII character and dropping its non-spacing marks.
 * Company names are then filtered by a case-insensitive substring match on the stripped texts.
 */
#include "access/filtroempresa.h"

namespace qx {

QString semAcento(const QString& texto) {
    QString out;
    out.reserve(texto.size());
    for (const QChar c : texto) {
        if (c.unicode() < 0x80) {
            out += c;
            continue;
        }
        const QString d = QString(c).normalized(QString::NormalizationForm_D);
        for (const QChar p : d)
            if (p.category() != QChar::Mark_NonSpacing) out += p;
    }
    return out;
}

QStringList filtraEmpresas(const QStringList& empresas, const QString& digitado) {
    const QString alvo = semAcento(digitado);
    QStringList out;
    // An empty typed text matches every company, so the full list is kept.
    for (const QString& e : empresas)
        if (semAcento(e).contains(alvo, Qt::CaseInsensitive)) out << e;
    return out;
}

}  // namespace qx
