// A second station for the multi-station tests: a real process working on the same table.
//   workflow_estacao trava TABLE RECNO      locks one record, says "pronto", holds it until stdin closes
//   workflow_estacao inclui TABLE FIELD TIPO includes a record through the navigator (kind: strzero,
//                                            integer), says "proposto CODE", saves at the first line of
//                                            stdin and says "gravado CODE"
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>

#include "data/dbftable.h"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "data/seams/scripteddialogs.h"
#pragma GCC diagnostic pop
#include "workflow/navegadortabela.h"

namespace {

void diz(const QString& linha) { std::cout << linha.toStdString() << std::endl; }

int trava(qx::DbfTable& t, uint32_t registro) {
    qx::Sucesso r = t.open();
    if (r && !t.engine()->goTo(registro)) r = qx::Falha::em(t.fileName(), QStringLiteral("registro ausente"));
    if (r) r = t.lockRecord();
    if (!r) {
        diz("erro " + r.erro());
        return 1;
    }
    diz(QStringLiteral("pronto"));
    std::string linha;
    std::getline(std::cin, linha);
    t.unlockAll();
    return 0;
}

int inclui(qx::DbfTable& t, const QString& campo, const QString& tipo) {
    qx::ScriptedDialogs dialogs;
    qx::NavegadorTabela nav(dialogs);
    nav.setTabela(&t);
    nav.config.campoCodigo = campo;
    nav.config.tipo =
        tipo == QLatin1String("integer") ? qx::TeDBTipoCampo::nDbInteger : qx::TeDBTipoCampo::nDbStrzero;
    if (const qx::Sucesso aberta = nav.abre(); !aberta) {
        diz("erro " + aberta.erro());
        return 1;
    }
    if (!nav.incluir()) {
        diz("erro " + dialogs.texts().join(QLatin1Char(' ')));
        return 1;
    }
    diz("proposto " + nav.codigoProposto());
    std::string linha;
    std::getline(std::cin, linha);
    if (!nav.gravar()) {
        diz("erro " + dialogs.texts().join(QLatin1Char('|')));
        return 1;
    }
    diz("gravado " + t.text(campo));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 4) return 2;
    const QFileInfo arquivo(a[2]);
    qx::DbfTable t(arquivo.fileName());
    t.setDirectory(arquivo.absolutePath());
    if (a[1] == QLatin1String("trava")) return trava(t, a[3].toUInt());
    if (a[1] == QLatin1String("inclui") && a.size() >= 5) return inclui(t, a[3], a[4]);
    return 2;
}
