// Renders the program's SVG icon as PNG files for the desktop's icon theme:
//   qxicones ICONE.svg PASTA TAMANHO...   writes PASTA/TAMANHOxTAMANHO/apps/qxbalanca.png for each size.
// A build tool: it runs on the offscreen platform, reads the SVG through Qt's SVG image plugin and is not
// installed.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <cstdio>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "uso: qxicones ICONE.svg PASTA TAMANHO...\n");
        return 2;
    }
    const QString icone = QString::fromLocal8Bit(argv[1]);
    const QDir saida(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        const int lado = QByteArray(argv[i]).toInt();
        if (lado <= 0 || lado > 1024) {
            std::fprintf(stderr, "qxicones: tamanho inválido: %s\n", argv[i]);
            return 2;
        }
        QImageReader leitor(icone, "svg");
        leitor.setScaledSize(QSize(lado, lado));
        const QImage imagem = leitor.read();
        if (imagem.isNull()) {
            std::fprintf(stderr, "qxicones: %s: %s\n", argv[1], qPrintable(leitor.errorString()));
            return 1;
        }
        const QString pasta = QStringLiteral("%1x%1/apps").arg(lado);
        const QString arquivo = saida.filePath(pasta + QStringLiteral("/qxbalanca.png"));
        if (!saida.mkpath(pasta) || !imagem.save(arquivo, "PNG")) {
            std::fprintf(stderr, "qxicones: não foi possível gravar %s\n", qPrintable(arquivo));
            return 1;
        }
    }
    return 0;
}
