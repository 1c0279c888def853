/*
 * Registers the program's name, organization, version from the build macro, display title and
 * desktop file name with Qt's application objects.
 */
#include "app/identificacao.h"

#include <QGuiApplication>

#include "app/compilacao.h"

namespace qx {

void identificaAplicacao() {
    QCoreApplication::setApplicationName(QStringLiteral("qxbalanca"));
    QCoreApplication::setOrganizationName(QStringLiteral("QX"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QX_VERSION));
    QGuiApplication::setApplicationDisplayName(QString::fromUtf8(kTituloAplicacao));
    QGuiApplication::setDesktopFileName(QStringLiteral("qxbalanca"));
}

}  // namespace qx
