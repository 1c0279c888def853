// Helper process of the settings-file test: a program that loads Balanca.ini
// once and then saves one new key after another from that copy, as a window
// does. Usage: data_ini_helper <file> <section> <count>
#include <QCoreApplication>
#include <QTextStream>

#include "data/inifile.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) return 2;
    qx::IniFile ini;
    if (const auto lido = ini.load(args[1]); !lido) {
        QTextStream(stderr) << lido.erro() << '\n';
        return 1;
    }
    const int n = args[3].toInt();
    for (int i = 0; i < n; ++i) {
        ini.writeString(args[2], QStringLiteral("K%1").arg(i), QString::number(i));
        if (const auto gravado = ini.save(); !gravado) {
            QTextStream(stderr) << gravado.erro() << '\n';
            return 1;
        }
    }
    return 0;
}
