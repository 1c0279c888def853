#include <QApplication>
#include <QIcon>

#include "app/tfrmprincipal.h"

int main(int argc, char* argv[]) {
    // The resources sit in the static library qx_app, which the linker would otherwise leave out.
    Q_INIT_RESOURCE(qxbalanca);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qxbalanca"));
    QApplication::setOrganizationName(QStringLiteral("QX"));
    QApplication::setApplicationVersion(QStringLiteral(QX_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icones/qxbalanca.svg")));

    TfrmPrincipal frmPrincipal;
    frmPrincipal.show();
    return app.exec();
}
