#include "app/identificacao.h"

#include <QGuiApplication>

#ifndef QX_VERSION
#define QX_VERSION "0.0"
#endif

namespace qx {

void identificaAplicacao() {
    QCoreApplication::setApplicationName(QStringLiteral("qxbalanca"));
    QCoreApplication::setOrganizationName(QStringLiteral("QX"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QX_VERSION));
    QGuiApplication::setApplicationDisplayName(QString::fromUtf8(kTituloAplicacao));
    QGuiApplication::setDesktopFileName(QStringLiteral("qxbalanca"));
}

}  // namespace qx
