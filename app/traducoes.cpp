#include "app/traducoes.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qx {

bool instalaTraducoesQt(QCoreApplication& app) {
    const QLocale ptBR(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(ptBR);
    // Owned by the application: translators stay installed for the whole run.
    auto* tradutor = new QTranslator(&app);
    // "qt" covers qtbase and the other modules' catalogues the system has.
    if (!tradutor->load(ptBR, QStringLiteral("qt"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete tradutor;
        return false;
    }
    return QCoreApplication::installTranslator(tradutor);
}

}  // namespace qx
