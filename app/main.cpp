// Program entry: the application, the operator dialogs, the data module and the scale devices, the main
// window; start-up in its three stages, then the message loop. Objects are destroyed in the reverse order,
// the data module last.
#include <QApplication>
#include <QFileDialog>
#include <QIcon>

#include "app/inicializacao.h"
#include "app/lancadorerp.h"
#include "app/tfrmprincipal.h"
#include "data/seams/clock.h"
#include "data/tdm.h"
#include "scale/dispositivosbalanca.h"
#include "ui/qtoperatordialogs.h"
#include "ui/tebitbtn2.h"
#include "ui/tmrenter.h"

int main(int argc, char* argv[]) {
    // The resources sit in the static library qx_app, which the linker would otherwise leave out.
    Q_INIT_RESOURCE(qxbalanca);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qxbalanca"));
    QApplication::setOrganizationName(QStringLiteral("QX"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icones/qxbalanca.svg")));
    qx::initUiResources();
    qx::installKeyboardNavigation(app);

    const qx::LinhaComando linha = qx::leLinhaComando(QApplication::arguments().mid(1));
    qx::QtOperatorDialogs dialogs;
    const qx::Clock clock;

    // Stage 1: the data module.
    qx::TDM dm(dialogs, clock);
    qx::DispositivosBalanca balanca;
    qx::LancadorProcessoErp erp(dm, dialogs);
    qx::ServicosPrincipal servicos{dm, dialogs, clock, erp, &balanca};
    {
        qx::Inicializacao inicio(dm, &balanca);
        // The settings window stands in as a directory prompt until it exists.
        inicio.setPedeDiretorio([]() -> std::optional<QString> {
            const QString dir =
                QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Diretório de Dados"));
            if (dir.isEmpty()) return std::nullopt;
            return dir;
        });
        inicio.criaModuloDados(qx::caminhoIni(linha, QApplication::applicationDirPath()));
    }

    // Stage 2: the main window and the login.
    TfrmPrincipal frmPrincipal(servicos);
    frmPrincipal.FormCreate(linha.login);
    // Stage 3 (the ticket-listing window) follows when that window exists; the first activation of the
    // main window finishes start-up.
    frmPrincipal.showMaximized();
    return app.exec();
}
