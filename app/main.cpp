// Program entry: the application, the operator dialogs, the data module, the access control and the scale
// devices, the main window; start-up in its three stages, then the message loop. Objects are destroyed in
// the reverse order: the main window (which signs the session out) before the access control and its
// connection, the data module last.
#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QTimer>
#include <cstdio>

#include "app/identificacao.h"
#include "app/inicializacao.h"
#include "app/lancadorerp.h"
#include "app/opcoesinformativas.h"
#include "app/tfrmconfiguracoes.h"
#include "app/tfrmprincipal.h"
#include "app/traducoes.h"
#include "data/seams/clock.h"
#include "data/tdm.h"
#include "reports/ui/tfrmpesagempdata.h"
#include "scale/dispositivosbalanca.h"
#include "ui/qtoperatordialogs.h"
#include "ui/tebitbtn2.h"
#include "ui/tmrenter.h"

// Off unless asked for (QT_LOGGING_RULES="qx.app.info=true"): the start-up's milestones.
Q_LOGGING_CATEGORY(lcPrograma, "qx.app", QtWarningMsg)

int main(int argc, char* argv[]) {
    // --version and --help print and end before the application exists: they need no display.
    QStringList argumentos;
    for (int i = 1; i < argc; ++i) argumentos << QString::fromLocal8Bit(argv[i]);
    if (const std::optional<QString> texto = qx::textoInformativo(argumentos)) {
        std::fputs(texto->toUtf8().constData(), stdout);
        return 0;
    }

    // The resources sit in the static library qx_app, which the linker would otherwise leave out.
    Q_INIT_RESOURCE(qxbalanca);

    QApplication app(argc, argv);
    qx::identificaAplicacao();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icones/qxbalanca.svg")));
    qx::instalaTraducoesQt(app);
    qx::initUiResources();
    qx::installKeyboardNavigation(app);

    const qx::LinhaComando linha = qx::leLinhaComando(QApplication::arguments().mid(1));
    qx::QtOperatorDialogs dialogs;
    const qx::Clock clock;

    // Stage 1: the data module; its creation connects the access control, which stays open for the run.
    qx::TDM dm(dialogs, clock);
    qx::ControleUsuarios controleUsuarios(dialogs, clock);
    qx::DispositivosBalanca balanca;
    qx::LancadorProcessoErp erp(dm, dialogs);
    {
        qx::Inicializacao inicio(dm, &balanca);
        inicio.setControleUsuarios(&controleUsuarios);
        // An empty data directory opens the settings window before start-up goes on.
        inicio.setAbreConfiguracoes([&] {
            TfrmConfiguracoes frm(qx::ServicosConfiguracoes{dm, dialogs, &balanca, {}, {}});
            frm.exec();
        });
        inicio.criaModuloDados(qx::caminhoIni(linha, QApplication::applicationDirPath()));
    }

    // Stage 2: the main window and the login. When the login says the program ends (support account just
    // created or its error, login window closed), it ends here: quit() does nothing before the loop runs.
    const qx::ServicosPrincipal servicos{dm, dialogs, clock, erp, &balanca, controleUsuarios.userControl()};
    TfrmPrincipal frmPrincipal(servicos);
    if (!frmPrincipal.FormCreate(linha.login)) return 0;
    // Stage 3: the ticket-listing window, made once and never shown; the first activation of the main
    // window finishes start-up.
    TfrmpesagemPData frmpesagemPData(dm, dialogs);
    frmPrincipal.showMaximized();
    QTimer::singleShot(0, &frmPrincipal, [&frmPrincipal] {
        if (frmPrincipal.isVisible()) qCInfo(lcPrograma) << "main window shown";
    });
    return app.exec();
}
