/*
 * Maps the Windows-style paths in the settings onto this machine's file system. diretorioLocal
 * normalises a configured directory first, and unidade, diretorioRaiz, diretorioPdf and
 * numeroEmpresa all derive their answers from that form. Marker, logo and ini lookups go through
 * procuraArquivo, which prefers the exact name and falls back to a case-insensitive match in the
 * listing. marcaEm turns a missing file into the path it would have, so the caller always gets a
 * path.
 */
#include "data/caminhos.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

namespace qx::caminhos {

namespace {

QString comBarra(QString p) {
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

QString raizSistema(const QString& caminho) {
    QString p = caminho;
    // QStorageInfo needs an existing path: climb to the nearest one.
    while (!p.isEmpty() && !QFileInfo::exists(p)) {
        const QString pai = QFileInfo(p).path();
        // A path whose parent is itself, such as "/", ends the climb so the loop cannot spin.
        if (pai == p) break;
        p = pai;
    }
    QStorageInfo info(p.isEmpty() ? QStringLiteral("/") : p);
    // An invalid storage answer falls back to "/"; either way the result ends with '/'.
    return comBarra(info.isValid() ? info.rootPath() : QStringLiteral("/"));
}

QString marcaEm(const QString& raiz, const QString& nome) {
    const QString achado = procuraArquivo(raiz, nome);
    return achado.isEmpty() ? comBarra(raiz) + nome : achado;
}

}  // namespace

QString diretorioLocal(const QString& configurado) {
    QString p = configurado.trimmed();
    if (p.isEmpty()) return {};
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    // "d:\sis\FIRMA01" becomes "d:/sis/FIRMA01", then "/sis/FIRMA01" here, and "/sis/FIRMA01/"
    // after cleanPath and comBarra.
    if (drive.match(p).hasMatch()) p = p.mid(2);
    // A relative path is resolved against the current directory at call time, so the result
    // follows the working directory.
    if (!p.startsWith(QLatin1Char('/'))) p = QDir::current().absoluteFilePath(p);
    return comBarra(QDir::cleanPath(p));
}

QString unidade(const QString& diretorioDados) {
    const QString d = diretorioLocal(diretorioDados);
    return d.isEmpty() ? raizSistema(QDir::currentPath()) : raizSistema(d);
}

QString diretorioRaiz(const QString& diretorioDados) {
    const QString d = diretorioLocal(diretorioDados);
    // The first "/FIRMA" anywhere counts: "/sis/FIRMA01/" gives at = 4 and the root "/sis/";
    // "/FIRMAX" would match too.
    const qsizetype at = d.indexOf(QLatin1String("/FIRMA"), 0, Qt::CaseSensitive);
    return at < 0 ? QString() : d.left(at + 1);
}

QString diretorioPdf(const QString& diretorioDados) {
    const QString d = diretorioLocal(diretorioDados);
    if (d.isEmpty()) return {};
    // chopped(1) removes the trailing '/' so path() yields the parent: "/sis/FIRMA01/" gives
    // "/sis", then "/sis/PDF_TICKET/".
    QString pai = QFileInfo(d.chopped(1)).path();
    return comBarra(pai) + QStringLiteral("PDF_TICKET/");
}

QString numeroEmpresa(const QString& diretorioDados) {
    QString d = diretorioLocal(diretorioDados);
    if (d.endsWith(QLatin1Char('/'))) d.chop(1);
    qsizetype i = d.size();
    while (i > 0 && d[i - 1].isDigit()) --i;
    return d.mid(i);
}

QString mapeiaTemporario(const QString& caminhoWindows) {
    // The lookahead makes the match end at a separator or at the end, so "C:\Tmpx" is returned
    // unchanged.
    static const QRegularExpression tmp(QStringLiteral("^[Cc]:[\\\\/][Tt][Mm][Pp](?=[\\\\/]|$)"));
    const auto m = tmp.match(caminhoWindows);
    if (!m.hasMatch()) return caminhoWindows;
    QString resto = caminhoWindows.mid(m.capturedLength());
    resto.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // cleanPath drops a trailing '/', so it is added back when the rest had one: "c:\tmp\a\" gives
    // the temp folder + "/a/".
    return QDir::cleanPath(QDir::tempPath() + resto) + (resto.endsWith(QLatin1Char('/')) ? "/" : "");
}

QString procuraArquivo(const QString& dir, const QString& name) {
    if (dir.isEmpty()) return {};
    QDir d(dir);
    const QString exato = d.filePath(name);
    if (QFileInfo(exato).isFile()) return exato;
    // Listing is the fallback, used only when the exact name is not a file.
    const QStringList achados = d.entryList({name}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // entryList treats the name as a wildcard pattern, so each hit is checked again for an exact,
    // case-insensitive name.
    for (const QString& a : achados)
        if (a.compare(name, Qt::CaseInsensitive) == 0) return d.filePath(a);
    return {};
}

QString marcaDesliga(const QString& diretorioRaiz) {
    return marcaEm(diretorioRaiz.isEmpty() ? raizSistema(QDir::currentPath()) : diretorioRaiz,
                   QStringLiteral("desliga.qx"));
}

QString marcaBackup(const QString& unidade) { return marcaEm(unidade, QStringLiteral("desliga.txt")); }

QString logoCliente(const QString& unidade) {
    QDir base(unidade);
    QString pasta = comBarra(unidade) + QStringLiteral("qx");
    for (const QString& e : base.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (e.compare(QLatin1String("qx"), Qt::CaseInsensitive) == 0) pasta = base.filePath(e);
    for (const char* nome : {"LogoCliente.png", "LogoCliente.bmp"}) {
        const QString achado = procuraArquivo(pasta, QLatin1String(nome));
        if (!achado.isEmpty()) return achado;
    }
    return {};
}

QString iniErp(const QString& diretorioRaiz) {
    return diretorioRaiz.isEmpty() ? QString() : marcaEm(diretorioRaiz, QStringLiteral("qxzunq.ini"));
}

}  // namespace qx::caminhos
